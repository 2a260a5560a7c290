/*
 * Carries acquired values from a writer to a reader in two fixed buffers, one for 32-bit and one
 * for 64-bit values. Each buffer has its own write count and read position and gives its values
 * back in the order they were pushed; the order between the two widths is not kept. An access that
 * does not fit panics and moves neither count nor position. The FREE and ORPHANED bits of one
 * atomic word decide the end of the object, which deletes itself when free() or orphan() finds the
 * other's bit already set.
 */
#include "AcquisitionChannelSignal.h"

#include "AcquisitionChannel.h"
#include "Assertion.h"
#include "SignalType.h"

#include <algorithm>

TYPED_OBJECT_DEFINE(AcquisitionChannelSignal, SigBase, SignalType::KIND_SIGNAL, "AcquisitionChannelSignal")

namespace
{
const char* const OVERFLOW_TEXT = "AcquisitionChannelSignal Index overflow";
const char* const ARRAY_OVERFLOW_TEXT = "AcquisitionChannelSignal Index overflow (add array)";

bool fits(uint32_t used, uint32_t count, uint32_t capacity)
{
    // Adding used and count could wrap round in 32 bits, so count is subtracted from the capacity,
    // after the first test has ruled out a negative result. With capacity 16 and 10 used, a count
    // of 6 fits and 7 does not.
    return count <= capacity && used <= capacity - count;
}

// Appends count values behind the used ones when they fit the capacity.
template <class T>
void append(T* array, uint32_t& used, uint32_t capacity, const T* values, uint32_t count)
{
    if (!fits(used, count, capacity))
    {
        PANIC(ARRAY_OVERFLOW_TEXT);
        return;
    }
    std::copy(values, values + count, array + used);
    used += count;
}

// Takes count values from the read position when that many were written; zeros otherwise.
template <class T>
void take(const T* array, uint32_t& read, uint32_t written, T* values, uint32_t count)
{
    // With 5 written and 3 read, asking for 3 gives three zeros and leaves the read position at 3,
    // so the last 2 can still be fetched.
    if (!fits(read, count, written))
    {
        PANIC(OVERFLOW_TEXT);
        std::fill(values, values + count, 0);
        return;
    }
    std::copy(array + read, array + read + count, values);
    read += count;
}
}  // namespace

// Without a channel the signal starts orphaned, so free() deletes it instead of keeping it for
// reuse.
AcquisitionChannelSignal::AcquisitionChannelSignal(AcquisitionChannel* channel, uint32_t intCapacity,
                                                   uint32_t pairCapacity)
    : channelId(channel == nullptr ? -1 : channel->getId()), state(channel == nullptr ? FREE | ORPHANED : FREE),
      intCapacity(intCapacity), ints(std::make_unique<int32_t[]>(intCapacity)),
      pairCapacity(pairCapacity), pairs(std::make_unique<int64_t[]>(pairCapacity))
{
}

AcquisitionChannelSignal::~AcquisitionChannelSignal() = default;

void AcquisitionChannelSignal::push(int32_t value)
{
    if (intCount >= intCapacity)
    {
        PANIC(OVERFLOW_TEXT);
        return;
    }
    ints[intCount++] = value;
}

void AcquisitionChannelSignal::push(int64_t value)
{
    if (pairCount >= pairCapacity)
    {
        PANIC(OVERFLOW_TEXT);
        return;
    }
    pairs[pairCount++] = value;
}

void AcquisitionChannelSignal::push(const int32_t* values, uint32_t count)
{
    append(ints.get(), intCount, intCapacity, values, count);
}

void AcquisitionChannelSignal::push(const int64_t* values, uint32_t count)
{
    append(pairs.get(), pairCount, pairCapacity, values, count);
}

int32_t AcquisitionChannelSignal::next()
{
    if (intReadIndex >= intCount)
    {
        PANIC(OVERFLOW_TEXT);
        return 0;
    }
    return ints[intReadIndex++];
}

int64_t AcquisitionChannelSignal::nextPair()
{
    if (pairReadIndex >= pairCount)
    {
        PANIC(OVERFLOW_TEXT);
        return 0;
    }
    return pairs[pairReadIndex++];
}

void AcquisitionChannelSignal::next(int32_t* values, uint32_t count)
{
    take(ints.get(), intReadIndex, intCount, values, count);
}

void AcquisitionChannelSignal::nextPairs(int64_t* values, uint32_t count)
{
    take(pairs.get(), pairReadIndex, pairCount, values, count);
}

int32_t AcquisitionChannelSignal::getChannelId() const
{
    return (state.load(std::memory_order_acquire) & ORPHANED) != 0 ? -1 : channelId;
}

const RawDataTimeStamp* AcquisitionChannelSignal::GetTimeStamp() const
{
    if (timeStamp == nullptr)
        PANIC("No timestamp attached");
    return timeStamp.get();
}

void AcquisitionChannelSignal::free()
{
    // The contents are reset before FREE is set, because from then on an orphan() on another
    // thread may delete the object.
    intReadIndex = 0;
    intCount = 0;
    pairReadIndex = 0;
    pairCount = 0;
    flagWord = 0;
    timeStamp.reset();
    // fetch_or returns the bits from before the call, so of a free() and an orphan() that meet,
    // just the later one deletes. No member may be touched after this.
    if ((state.fetch_or(FREE, std::memory_order_acq_rel) & ORPHANED) != 0)
        delete this;
}

void AcquisitionChannelSignal::orphan()
{
    if ((state.fetch_or(ORPHANED, std::memory_order_acq_rel) & FREE) != 0)
        delete this;
}
