#pragma once

#include "Rational.h"
#include "RawDataPointInt32.h"

// A 32-bit point of a double trace point: numerator times the value over the denominator in double
// precision, truncated toward zero (a value beyond the 32-bit range gives its nearest end, not a number
// gives 0). A value, like every point.
class ScaledDoublePoint : public RawDataPointInt32
{
public:
    ScaledDoublePoint(uint16_t source, double value, const Rational& scale);

    static int32_t Scaled(double value, const Rational& scale);
};
