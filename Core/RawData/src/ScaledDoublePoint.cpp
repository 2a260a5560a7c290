/*
 * Scales a double by a rational factor into the 32-bit value of a raw data point, dropping the
 * fraction and clamping at the int32_t limits.
 */
#include "ScaledDoublePoint.h"

#include <cmath>
#include <limits>

ScaledDoublePoint::ScaledDoublePoint(uint16_t source, double value, const Rational& scale)
    : RawDataPointInt32(source, Scaled(value, scale))
{
}

int32_t ScaledDoublePoint::Scaled(double value, const Rational& scale)
{
    const double scaled = std::trunc(scale.Numerator() * value / scale.Denominator());
    // NaN fails both comparisons below, and casting it to an integer is undefined.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}
