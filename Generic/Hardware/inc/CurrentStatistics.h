#pragma once

#include <cstdint>
#include <string>

// The motor current seen during one move: peak, integer average and a histogram of ten buckets over
// the full scale (the commanded current).
class CurrentStatistics
{
public:
    static constexpr int32_t BUCKETS = 10;

    // Zeroes everything and takes the full scale; the bucket width is max(1, scale / 10).
    void reset(int32_t scale);
    // One sample; a negative bucket counts into the first, one beyond the scale into the last.
    void add(int32_t value);
    // " Peak=" peak ", Avg=" average.
    std::string text() const;

    int32_t peak = 0;
    int32_t average = 0;
    int32_t sum = 0;
    int32_t fullScale = 0;
    int32_t buckets[BUCKETS] = {};
    int32_t count = 0;
    int32_t bucketWidth = 1;
};
