/*
 * Holds a transform as four columns and applies it by summing those columns, weighted by the
 * point's four values. The static builders fill the columns directly, and compose sends the other
 * transform's columns through TransformPoint.
 */
#include "HomogeneousTransform.h"

#include "Vector3.h"

#include <cmath>

HomogeneousTransform HomogeneousTransform::compose(const HomogeneousTransform& other) const
{
    return HomogeneousTransform(TransformPoint(other.c0), TransformPoint(other.c1), TransformPoint(other.c2),
                                TransformPoint(other.c3));
}

Vector4 HomogeneousTransform::TransformPoint(const Vector4& v) const
{
    // Each product scales all four values of its column; only the first three of the sum are kept.
    const Vector4 sum0 = c0.scaled(v.X);
    // The translation column is weighted by W, so (1, 2, 3) with W 1 moved by (10, 0, 0) gives
    // (11, 2, 3), while W 0 would leave it unmoved.
    const Vector4 sum1 = c1.scaled(v.Y);
    const Vector4 sum2 = c2.scaled(v.Z);
    const Vector4 sum3 = c3.scaled(v.W);
    return Vector4(sum0.X + sum1.X + sum2.X + sum3.X, sum0.Y + sum1.Y + sum2.Y + sum3.Y,
                   sum0.Z + sum1.Z + sum2.Z + sum3.Z);
}

// The angle is in radians; pi / 2 turns the X axis onto the Y axis.
HomogeneousTransform HomogeneousTransform::rotationZ(double angle)
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    return HomogeneousTransform(Vector4(cosine, sine, 0.0, 0.0), Vector4(-sine, cosine, 0.0, 0.0),
                                Vector4(0.0, 0.0, 1.0, 0.0), Vector4(0.0, 0.0, 0.0, 1.0));
}

HomogeneousTransform HomogeneousTransform::scaling(double sx, double sy, double sz)
{
    return HomogeneousTransform(Vector4(sx, 0.0, 0.0, 0.0), Vector4(0.0, sy, 0.0, 0.0), Vector4(0.0, 0.0, sz, 0.0),
                                Vector4(0.0, 0.0, 0.0, 1.0));
}

HomogeneousTransform HomogeneousTransform::translation(const Vector3& t)
{
    return HomogeneousTransform(Vector4(1.0, 0.0, 0.0, 0.0), Vector4(0.0, 1.0, 0.0, 0.0), Vector4(0.0, 0.0, 1.0, 0.0),
                                Vector4(t.X, t.Y, t.Z, 1.0));
}
