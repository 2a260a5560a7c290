/*
 * Holds an array of 32-bit integers as one point, streamed as its count and then its elements. The
 * values come either from AttachData, which copies them, or from a read, which replaces what was
 * held.
 */
#include "RawDataPointInt32Array.h"

#include <algorithm>

#include "Assertion.h"
#include "SerializeBase.h"

RawDataPointInt32Array::RawDataPointInt32Array(uint16_t source) : RawDataPoint(KIND) { SetSourceNumber(source); }

void RawDataPointInt32Array::AttachData(int32_t newCount, const int32_t* newValues)
{
    // An attached array of length 0 also has a non-null pointer, so it too counts as attached.
    if (values)
        PANIC("RawDataPointInt32Array::AttachData - Already attached");
    count = std::max(newCount, 0);
    values = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(count));
    std::copy_n(newValues, count, values.get());
}

void RawDataPointInt32Array::SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    int32_t written = count;
    SerializeBase::serializeI32(written, mode, cursor, remaining);
    if (mode == SerializeBase::MODE_READ)
    {
        // A count beyond the stream fails the pass before anything is made for it.
        const bool fits = !SerializeBase::failed(cursor) && written >= 0 &&
                          static_cast<uint32_t>(written) <= remaining / sizeof(int32_t);
        // With 10 bytes left at most 2 elements fit, so a count of 3 fails and leaves an empty
        // array.
        count = fits ? written : 0;
        values = std::make_unique<int32_t[]>(static_cast<size_t>(count));
        if (!fits)
        {
            cursor = nullptr;
            remaining = 0;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        SerializeBase::serializeI32(values[i], mode, cursor, remaining);
}

void RawDataPointInt32Array::PrintValue(std::ostream&) const {}
