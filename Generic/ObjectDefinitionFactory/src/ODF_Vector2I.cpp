#include "ODF_Vector2I.h"

#include "CAVariant.h"

CAVariant ODF_Vector2I::ToVariant() const
{
    CAVariant pair(VARIANT_VECTOR);
    pair.PushBack(CAVariant(static_cast<int>(x)));
    pair.PushBack(CAVariant(static_cast<int>(y)));
    return pair;
}
