/*
 * Keeps named entries in a memory image and tells a sink which bytes have changed. First attach
 * supplies the image and the sink, then layout gives each entry its address, and start fills in
 * the defaults on a cold start; only then do read and write make sense. Image, sink and
 * allocations belong to the caller, who must keep them alive.
 */
#include "NVRAMAlgorithm.h"

#include "Assertion.h"
#include "NVRAMAllocation.h"

#include <algorithm>
#include <cstring>

NVRAMAlgorithm::~NVRAMAlgorithm() = default;

void NVRAMAlgorithm::attach(uint8_t* newImage, int32_t newSize, NVRAMChangeSink& newSink)
{
    image = newImage;
    size = newSize;
    sink = &newSink;
}

// Addresses follow the sorted names, not the order of allocation. A new name or another size
// therefore moves the entries that sort after it. On a failure the remaining entries get no
// address, and their handles are unknown to read and write.
void NVRAMAlgorithm::layout(const std::map<std::string, NVRAMAllocation*>& byName)
{
    used = firstOffset();
    for (const auto& [name, allocation] : byName)
    {
        const int32_t step = slotSize(allocation->size);
        if (used + step > layoutLimit())
        {
            PANIC("NVRAM out of memory");
            return;
        }
        if (allocation->size > ENTRY_LIMIT)
        {
            PANIC("NVRAM entry too long");
            return;
        }
        allocation->address = used;
        used += step;
        allocations[allocation->handle] = allocation;
    }
}

void NVRAMAlgorithm::copyDefaults(int32_t bank)
{
    for (const auto& [handle, allocation] : allocations)
        std::memcpy(image + bank + allocation->address, allocation->defaultData.data(),
                    static_cast<size_t>(allocation->size));
}

// Lowest byte first, whatever the processor's own order: the bytes 20 00 00 00 (hex) read as 32.
uint32_t NVRAMAlgorithm::wordAt(int32_t offset) const
{
    uint32_t value = 0;
    for (int32_t byte = 3; byte >= 0; --byte)
        value = value << 8 | image[offset + byte];
    return value;
}

void NVRAMAlgorithm::setWordAt(int32_t offset, uint32_t value)
{
    for (int32_t byte = 0; byte < 4; ++byte)
        image[offset + byte] = static_cast<uint8_t>(value >> (8 * byte));
}

void NVRAMAlgorithm::start(bool cold)
{
    wentCold = cold;
    if (!cold)
        return;
    copyDefaults(0);
    reportInPieces(0, used);
}

// The last piece is cut to the rest, and a length of 0 reports nothing.
void NVRAMAlgorithm::reportInPieces(int32_t offset, int32_t length)
{
    for (int32_t piece = 0; piece < length; piece += REPORT_PIECE)
        sink->dataChanged(offset + piece, std::min(REPORT_PIECE, length - piece));
}

// Shared gate of read and write: null for an unknown handle or a length outside 0 to the entry's
// size. A shorter length is allowed.
NVRAMAllocation* NVRAMAlgorithm::checked(int32_t handle, int32_t length)
{
    auto found = allocations.find(handle);
    if (found == allocations.end())
    {
        PANIC("unexpected handle");
        return nullptr;
    }
    if (length < 0 || length > found->second->size)
    {
        PANIC("too long");
        return nullptr;
    }
    return found->second;
}

bool NVRAMAlgorithm::read(int32_t handle, void* destination, int32_t length)
{
    const NVRAMAllocation* allocation = checked(handle, length);
    if (allocation == nullptr)
        return false;
    std::memcpy(destination, image + allocation->address, static_cast<size_t>(length));
    return true;
}

bool NVRAMAlgorithm::write(int32_t handle, const void* source, int32_t length)
{
    const NVRAMAllocation* allocation = checked(handle, length);
    if (allocation == nullptr)
        return false;
    uint8_t* place = image + allocation->address;
    // Unchanged data count as written but are not reported, which spares the sink needless work.
    if (std::memcmp(place, source, static_cast<size_t>(length)) == 0)
        return true;
    std::memcpy(place, source, static_cast<size_t>(length));
    sink->dataChanged(allocation->address, length);
    return true;
}
