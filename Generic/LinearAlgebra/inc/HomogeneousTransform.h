#pragma once

#include "Vector4.h"

class Vector3;

// A 4 x 4 transform of homogeneous points, held as its four columns: c0 to c2 are the images of the unit
// axes and c3 is the translation. The default is the identity. A plain value; any thread may use its own
// copies.
class HomogeneousTransform
{
public:
    HomogeneousTransform() = default;
    HomogeneousTransform(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                         const Vector4& column3)
        : c0(column0), c1(column1), c2(column2), c3(column3)
    {
    }

    // this x other: column j of the result is TransformPoint of column j of other.
    HomogeneousTransform compose(const HomogeneousTransform& other) const;
    // The first three values of c0 x v.X + c1 x v.Y + c2 x v.Z + c3 x v.W, summed in that order; W is 1.
    Vector4 TransformPoint(const Vector4& v) const;

    // A turn about the z axis by angle (radians).
    static HomogeneousTransform rotationZ(double angle);
    static HomogeneousTransform scaling(double sx, double sy, double sz);
    static HomogeneousTransform translation(const Vector3& t);

    Vector4 c0{1.0, 0.0, 0.0, 0.0};
    Vector4 c1{0.0, 1.0, 0.0, 0.0};
    Vector4 c2{0.0, 0.0, 1.0, 0.0};
    Vector4 c3{0.0, 0.0, 0.0, 1.0};
};
