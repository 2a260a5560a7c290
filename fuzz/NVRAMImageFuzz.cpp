// Reads arbitrary bytes as the stored image of each kind of the non-volatile memory (the page files of
// the immediate class, the image files of the periodic and power-fail classes, and a hosted slave's
// journal area and flash banks), started WARM as after a restart: nothing may crash, panic or read or
// write outside the image, whatever the image says about its blocks, and each block reads and writes
// afterwards. The block sizes come from the first input bytes.
#include "NVRAMAlgorithm.h"
#include "NVRAMAllocation.h"
#include "NVRAMFlashAlgorithm.h"
#include "NVRAMJournalAlgorithm.h"
#include "NVRAMPackedAlgorithm.h"
#include "NVRAMSlotAlgorithm.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
class NoSink final : public NVRAMChangeSink
{
public:
    void dataChanged(int32_t offset, int32_t length) override
    {
        if (offset < 0 || length < 0)
            std::abort();
    }
};

constexpr int32_t BLOCKS = 4;

void Start(std::unique_ptr<NVRAMAlgorithm> algorithm, int32_t imageSize, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(static_cast<size_t>(imageSize), 0xFF);
    std::memcpy(image.data(), data + BLOCKS, std::min(size - BLOCKS, image.size()));
    NoSink sink;
    algorithm->attach(image.data(), imageSize, sink);
    std::vector<std::unique_ptr<NVRAMAllocation>> owned;
    std::map<std::string, NVRAMAllocation*> byName;
    for (int32_t block = 0; block < BLOCKS; ++block)
    {
        auto allocation = std::make_unique<NVRAMAllocation>();
        allocation->name = "Core_B" + std::to_string(block);
        allocation->handle = block;
        allocation->size = 1 + data[block] % NVRAMAlgorithm::ENTRY_LIMIT;
        allocation->defaultData.assign(static_cast<size_t>(allocation->size), static_cast<uint8_t>(block));
        byName[allocation->name] = allocation.get();
        owned.push_back(std::move(allocation));
    }
    algorithm->layout(byName);
    algorithm->start(false);
    for (const auto& allocation : owned)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(allocation->size), 0);
        if (!algorithm->read(allocation->handle, bytes.data(), allocation->size))
            std::abort();
        // A COLD start gives every block its defaults.
        if (algorithm->startedCold() && bytes != allocation->defaultData)
            std::abort();
        std::reverse(bytes.begin(), bytes.end());
        if (!algorithm->write(allocation->handle, bytes.data(), allocation->size))
            std::abort();
        std::vector<uint8_t> again(bytes.size(), 0);
        if (!algorithm->read(allocation->handle, again.data(), allocation->size) || again != bytes)
            std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < BLOCKS || size > 32 * 1024)
        return 0;
    Start(std::make_unique<NVRAMSlotAlgorithm>(), 20 * 1024, data, size);
    Start(std::make_unique<NVRAMPackedAlgorithm>(), 4096, data, size);
    Start(std::make_unique<NVRAMJournalAlgorithm>(), 3780, data, size);
    Start(std::make_unique<NVRAMFlashAlgorithm>(), 2 * NVRAMFlashAlgorithm::BANK_SIZE, data, size);
    return 0;
}
