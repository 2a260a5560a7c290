/*
 * Euclidean length and text form of a vector, its numbers formatted by DefaultFloatText.
 */
#include "Vector3.h"

#include "DefaultFloatText.h"

#include <cmath>

double Vector3::length() const
{
    return std::sqrt(X * X + Y * Y + Z * Z);
}

std::string Vector3::ToString() const
{
    return "(X=" + DefaultFloatText(X) + ", Y=" + DefaultFloatText(Y) + ", Z=" + DefaultFloatText(Z) + ")";
}
