#include "NVRAMJournalAlgorithm.h"

#include "NVRAMAllocation.h"
#include "TraceForced.h"

#include <cstring>

void NVRAMJournalAlgorithm::start(bool cold)
{
    wentCold = cold;
    if (!cold)
    {
        const int32_t length = static_cast<int32_t>(wordAt(LENGTH_FIELD));
        if (length == 0)
            return;
        const int32_t address = static_cast<int32_t>(wordAt(ADDRESS_FIELD));
        // The journal comes from stored data: one that does not describe a write into the used bytes
        // is not replayed, and the image starts afresh.
        if (length > 0 && length <= ENTRY_LIMIT && address >= FIRST_OFFSET && address <= used - length)
        {
            std::memcpy(image + address, image + DATA_FIELD, static_cast<size_t>(length));
            sink->dataChanged(address, length);
            setWordAt(LENGTH_FIELD, 0);
            sink->dataChanged(LENGTH_FIELD, 4);
            return;
        }
        TRACE_FORCE_STREAM("NVRAMHandler : journal of " << length << " bytes at " << address
                                                        << " does not fit, the memory starts COLD");
        wentCold = true;
    }
    setWordAt(LENGTH_FIELD, 0);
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
    setWordAt(ADDRESS_FIELD, static_cast<uint32_t>(address));
    sink->dataChanged(ADDRESS_FIELD, 4);
    std::memcpy(image + DATA_FIELD, source, static_cast<size_t>(length));
    sink->dataChanged(DATA_FIELD, length);
    setWordAt(LENGTH_FIELD, static_cast<uint32_t>(length));
    sink->dataChanged(LENGTH_FIELD, 4);
    sink->dataChanged(address, length);
    setWordAt(LENGTH_FIELD, 0);
    sink->dataChanged(LENGTH_FIELD, 4);
    return true;
}
