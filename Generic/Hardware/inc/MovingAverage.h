#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// The average of the last length values added (0 for those not yet added). One thread adds and fills;
// any thread reads the average, possibly the one before the last add.
class MovingAverage
{
public:
    explicit MovingAverage(uint16_t length);

    void add(int32_t x);
    int32_t average() const;
    // Every item becomes x.
    void fill(int32_t x);

private:
    uint16_t length;
    std::vector<int32_t> items;
    std::atomic<int32_t> sum{0};
    uint16_t position = 0;
};
