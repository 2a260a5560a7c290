#include "MovingAverage.h"

#include <algorithm>

MovingAverage::MovingAverage(uint16_t length) : length(std::max<uint16_t>(length, 1)), items(this->length, 0) {}

void MovingAverage::add(int32_t x)
{
    sum.store(sum.load(std::memory_order_relaxed) + x - items[position], std::memory_order_relaxed);
    items[position] = x;
    if (++position >= length)
        position = 0;
}

int32_t MovingAverage::average() const
{
    return sum.load(std::memory_order_relaxed) / length;
}

void MovingAverage::fill(int32_t x)
{
    std::fill(items.begin(), items.end(), x);
    sum.store(x * length, std::memory_order_relaxed);
}
