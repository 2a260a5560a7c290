/*
 * Converts angles between degrees and radians: 180 degrees correspond to pi.
 */
#include "Angles.h"

namespace
{
constexpr double pi = 3.141592653589793;
} // namespace

double DegToRad(double x)
{
    return x / 180.0 * pi;
}

double RadToDeg(double x)
{
    return x * 180.0 / pi;
}
