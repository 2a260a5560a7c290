/*
 * Scales an integer by a rational factor into the 32-bit value of a raw data point, rounding to
 * the nearest integer and clamping to int32_t.
 */
#include "ScaledInt32Point.h"

#include <cstdlib>
#include <limits>

ScaledInt32Point::ScaledInt32Point(uint16_t source, int32_t raw, const Rational& scale)
    : RawDataPointInt32(source, Scaled(raw, scale))
{
}

int32_t ScaledInt32Point::Scaled(int32_t raw, const Rational& scale)
{
    // Widened before multiplying, since the product can exceed 32 bits even where the scaled
    // result fits.
    const int64_t product = static_cast<int64_t>(raw) * scale.Numerator();
    const int64_t denominator = scale.Denominator();
    // Rounds the magnitude, so that halves go away from zero on both sides.
    const int64_t magnitude = (2 * std::llabs(product) + denominator) / (2 * denominator);
    // The sign comes back here: -101 at 1/2 has magnitude (202 + 2) / 4 = 51 and gives -51.
    const int64_t rounded = product < 0 ? -magnitude : magnitude;
    if (rounded > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (rounded < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}
