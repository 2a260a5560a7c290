#include "NVRAMJournalAlgorithm.h"

#include "NVRAMAllocation.h"
#include "TraceForced.h"

#include <cstring>

int32_t NVRAMJournalAlgorithm::field(int32_t offset) const
{
    uint32_t value = 0;
    for (int32_t byte = 3; byte >= 0; --byte)
        value = value << 8 | image[offset + byte];
    return static_cast<int32_t>(value);
}

void NVRAMJournalAlgorithm::setField(int32_t offset, int32_t value)
{
    for (int32_t byte = 0; byte < 4; ++byte)
        image[offset + byte] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * byte));
}

void NVRAMJournalAlgorithm::start(bool cold)
{
    wentCold = cold;
    if (!cold)
    {
        const int32_t length = field(LENGTH_FIELD);
        if (length == 0)
            return;
        const int32_t address = field(ADDRESS_FIELD);
        // The journal comes from stored data: one that does not describe a write into the used bytes
        // is not replayed, and the image starts afresh.
        if (length > 0 && length <= ENTRY_LIMIT && address >= FIRST_OFFSET && address <= used - length)
        {
            std::memcpy(image + address, image + DATA_FIELD, static_cast<size_t>(length));
            sink->dataChanged(address, length);
            setField(LENGTH_FIELD, 0);
            sink->dataChanged(LENGTH_FIELD, 4);
            return;
        }
        TRACE_FORCE_STREAM("NVRAMHandler : journal of " << length << " bytes at " << address
                                                        << " does not fit, the memory starts COLD");
        wentCold = true;
    }
    setField(LENGTH_FIELD, 0);
    NVRAMAlgorithm::start(true);
}

bool NVRAMJournalAlgorithm::write(int32_t handle, const void* source, int32_t length)
{
    const NVRAMAllocation* allocation = checked(handle, length);
    if (allocation == nullptr)
        return false;
    const int32_t address = allocation->address;
    if (std::memcmp(image + address, source, static_cast<size_t>(length)) == 0)
        return true;
    std::memcpy(image + address, source, static_cast<size_t>(length));
    setField(ADDRESS_FIELD, address);
    sink->dataChanged(ADDRESS_FIELD, 4);
    std::memcpy(image + DATA_FIELD, source, static_cast<size_t>(length));
    sink->dataChanged(DATA_FIELD, length);
    setField(LENGTH_FIELD, length);
    sink->dataChanged(LENGTH_FIELD, 4);
    sink->dataChanged(address, length);
    setField(LENGTH_FIELD, 0);
    sink->dataChanged(LENGTH_FIELD, 4);
    return true;
}
