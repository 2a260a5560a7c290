#include "ODF_Vector2D.h"

#include "CAVariant.h"

CAVariant ODF_Vector2D::ToVariant() const
{
    CAVariant pair(VARIANT_VECTOR);
    pair.PushBack(CAVariant(x));
    pair.PushBack(CAVariant(y));
    return pair;
}
