#include "ODF_KeyValuePair.h"

#include "CAVariant.h"
#include "ODF_JsonKey.h"

CAVariant& ODF_KeyValuePair::AddTo(CAVariant& object) const
{
    if (object.GetKind() == VARIANT_EMPTY)
    {
        object.SetKind(VARIANT_OBJECT);
    }
    object.SetMember(mKey.text(), mValue);
    return object;
}
