/*
 * Converts values to integer counts and peak states to output levels, with functions that keep no
 * state.
 */
#include "YevAnalogScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

Rational YevAnalogScale::countsPerUnit(double low, double high)
{
    const double largest = std::max(std::fabs(low), std::fabs(high));
    // Ranges up to 1 use the full counts; a range of -10 to 5 gets a tenth of them.
    const double counts = largest > 1.0 ? FULL_COUNTS / largest : FULL_COUNTS;
    return Rational(static_cast<int32_t>(std::floor(counts + 0.5)), 1);
}

int32_t YevAnalogScale::point(double countsPerUnit, double value)
{
    const double rounded = std::floor(countsPerUnit * value + 0.5);
    // NaN must be handled first: clamp would pass it on, and casting it is undefined.
    if (std::isnan(rounded))
        return 0;
    constexpr double LOWEST = std::numeric_limits<int32_t>::min();
    constexpr double HIGHEST = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(rounded, LOWEST, HIGHEST));
}

bool YevAnalogScale::outputSet(int32_t mode, bool inPeak)
{
    // Mode 1 inverts the output: true outside a peak, false inside.
    return inPeak != (mode == 1);
}
