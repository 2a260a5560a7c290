#pragma once

#include "Rational.h"
#include "RawDataPointInt32.h"

// A 32-bit point of a trace point: the raw value times the scale, rounded to the nearest integer with
// halves away from zero. A value, like every point.
class ScaledInt32Point : public RawDataPointInt32
{
public:
    ScaledInt32Point(uint16_t source, int32_t raw, const Rational& scale);

    static int32_t Scaled(int32_t raw, const Rational& scale);
};
