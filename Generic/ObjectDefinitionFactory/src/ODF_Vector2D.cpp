#include "ODF_Vector2D.h"

#include "CAVariant.h"

ODF_Vector2D ODF_Vector2D::RotateQuarter(const ODF_Vector2D& v, int32_t code)
{
    switch (code)
    {
    case 2:
        return ODF_Vector2D(-v.y, v.x);
    case 3:
        return ODF_Vector2D(-v.x, -v.y);
    case 4:
        return ODF_Vector2D(v.y, -v.x);
    default:
        return v;
    }
}

CAVariant ODF_Vector2D::ToVariant() const
{
    CAVariant pair(VARIANT_VECTOR);
    pair.PushBack(CAVariant(x));
    pair.PushBack(CAVariant(y));
    return pair;
}
