#pragma once

#include <bitset>

#include "NVRAMStorage.h"

// Class 0 of the static core: 20 pages of 1024 bytes, each in its page file
// "System/NV/NV_IMMEDIATE_<n>.bin", written as soon as one of its slots changes. The writer's thread
// hands the page to the handler's process, which copies it under the storage's lock (a consistent
// snapshot) and writes the file; changes that come while a page's write is queued go with that write.
class NVRAMImmediateStorage final : public NVRAMStorage
{
public:
    static constexpr int32_t PAGE_SIZE = 1024;
    static constexpr int32_t PAGES = 20;

    NVRAMImmediateStorage();
    static std::string pageFile(int32_t page);

    void load() override;
    // The version field is in page 0.
    std::string keptFile() const override { return pageFile(0); }
    void writeJob(int32_t offset, const std::vector<uint8_t>& data) override;

protected:
    void persistChange(int32_t offset, int32_t length) override REQUIRES(mutex);

private:
    // The pages whose write is queued.
    std::bitset<PAGES> queued GUARDED_BY(mutex);
};
