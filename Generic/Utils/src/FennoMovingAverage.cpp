#include "FennoMovingAverage.h"

#include <algorithm>

FennoMovingAverage::FennoMovingAverage(size_t length) : ring(std::max<size_t>(length, 1), 0.0) {}

void FennoMovingAverage::add(double value)
{
    sum = sum + value - ring[position];
    ring[position] = value;
    position = (position + 1) % ring.size();
}

void FennoMovingAverage::fill(double value)
{
    std::fill(ring.begin(), ring.end(), value);
    sum = value * static_cast<double>(ring.size());
}
