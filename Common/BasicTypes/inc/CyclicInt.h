#pragma once
// An integer on the closed ring [first, last]: stepping past one end comes back in at the other, and the
// distance between two values is the shortest signed step count round the ring. Positions that come back
// to their start (rotary valve ports, tray slots, encoder counts on one turn) are kept in one.
//
// The full range of int32 has count 0 (last - first + 1 wraps): its values never wrap, and distances are
// plain differences taken modulo 2^32. A value: each object is used by one thread at a time. A value:
// each object is used by one thread at a time.

#include <cstdint>

class CyclicInt
{
public:
    constexpr CyclicInt(int32_t first, int32_t last) : CyclicInt(first, last, first) {}

    // The value is stored as given; the first assignment or step wraps it into the range.
    constexpr CyclicInt(int32_t first, int32_t last, int32_t value)
        : value(value), first(first), last(last),
          count(static_cast<int32_t>(static_cast<uint32_t>(last) - static_cast<uint32_t>(first) + 1u))
    {
    }

    constexpr CyclicInt& operator=(int32_t v)
    {
        Wrap(v);
        return *this;
    }

    constexpr int32_t Value() const { return value; }

    constexpr CyclicInt& operator+=(int32_t k)
    {
        Wrap(int64_t{value} + k);
        return *this;
    }

    constexpr CyclicInt& operator-=(int32_t k)
    {
        Wrap(int64_t{value} - k);
        return *this;
    }

    constexpr CyclicInt operator+(int32_t k) const
    {
        CyclicInt result = *this;
        result += k;
        return result;
    }

    constexpr CyclicInt operator-(int32_t k) const
    {
        CyclicInt result = *this;
        result -= k;
        return result;
    }

    // The shortest signed step count from the value to the target (taken into the range first); a tie
    // between both ways keeps the direct difference.
    constexpr int32_t DistanceTo(int32_t target) const
    {
        CyclicInt wrappedTarget = *this;
        wrappedTarget = target;
        const int64_t diff = int64_t{wrappedTarget.value} - value;
        const int64_t ring = RingSize();
        const int64_t magnitude = diff < 0 ? -diff : diff;
        if (magnitude <= ring / 2)
        {
            return static_cast<int32_t>(diff);
        }
        return static_cast<int32_t>(diff <= 0 ? diff + ring : diff - ring);
    }

    // The step count in one direction only: 0 or negative backwards, 0 or positive forwards.
    constexpr int32_t DirectedDistanceTo(int32_t target, bool backwards) const
    {
        const int64_t distance = DistanceTo(target);
        if (backwards && distance > 0)
        {
            return static_cast<int32_t>(distance - RingSize());
        }
        if (!backwards && distance < 0)
        {
            return static_cast<int32_t>(distance + RingSize());
        }
        return static_cast<int32_t>(distance);
    }

    constexpr bool IsReached(int32_t target) const { return DistanceTo(target) <= 0; }

private:
    // The number of values on the ring; count holds it as int32, so a range of more than 2^31 values
    // is read back as unsigned.
    constexpr int64_t RingSize() const { return static_cast<uint32_t>(count); }

    // Stores v taken into [first, last]. The arithmetic is done in 64 bits, so that a step from any
    // value by any amount cannot overflow.
    constexpr void Wrap(int64_t v)
    {
        const int64_t ring = RingSize();
        if (ring != 0)
        {
            if (v < first)
            {
                v = (v - last) % ring + last;
            }
            else if (v > last)
            {
                v = first + (v - first) % ring;
            }
        }
        value = static_cast<int32_t>(v);
    }

    int32_t value;
    int32_t first;
    int32_t last;
    int32_t count;
};
