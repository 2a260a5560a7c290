/*
 * Divides by W to get a point; the length ignores W.
 */
#include "Vector4.h"

#include "Vector3.h"

#include <cmath>

Vector3 Vector4::ToPoint() const
{
    return Vector3(X / W, Y / W, Z / W);
}

double Vector4::length() const
{
    return std::sqrt(X * X + Y * Y + Z * Z);
}
