#pragma once

#include "NVRAMStorage.h"

class NVRAMSlaveQueue;

// Class 0 of a hosted bus slave's core: the 16384-byte flash area on the bus master, two banks of
// which the signed one is loaded. Every change and sector erase of the image is handed to the
// handler's process as a write job (a copy of the bytes), which sends it to the master.
class NVRAMSlaveFlashStorage final : public NVRAMStorage
{
public:
    static constexpr int32_t IMAGE_SIZE = 16384;

    explicit NVRAMSlaveFlashStorage(NVRAMSlaveQueue& queue);

    // Without a signed bank, or when a piece of it cannot be read, byte 0 is cleared, so that the
    // storage starts COLD.
    void load() override;
    // An empty data is the erase of the sector at offset.
    void writeJob(int32_t offset, const std::vector<uint8_t>& data) override;

protected:
    void persistChange(int32_t offset, int32_t length) override REQUIRES(mutex);

private:
    // The signed bank of the master's copy (0 or 8192), -1 when none is.
    int32_t signedBank();

    NVRAMSlaveQueue& queue;
};
