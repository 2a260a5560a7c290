#include "CurrentStatistics.h"

#include <algorithm>
#include <sstream>

void CurrentStatistics::reset(int32_t scale)
{
    *this = CurrentStatistics();
    fullScale = scale;
    bucketWidth = std::max(1, scale / BUCKETS);
}

void CurrentStatistics::add(int32_t value)
{
    ++count;
    sum += value;
    average = sum / count;
    peak = std::max(peak, value);
    ++buckets[std::clamp(value / bucketWidth, 0, BUCKETS - 1)];
}

std::string CurrentStatistics::text() const
{
    std::ostringstream out;
    out << " Peak=" << peak << ", Avg=" << average;
    return out.str();
}
