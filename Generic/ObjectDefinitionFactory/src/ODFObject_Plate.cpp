#include "ODFObject_Plate.h"

#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_Plate, ODFObject_TypeBase, SignalType::KIND_OTHER, "ODFObject_Plate")

namespace
{
const ODF_JsonKey plateKey("plate", false);

ODFObject_TypeBase* NewPlate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_Plate(nameKey, userCookie, objectNumber);
}
} // namespace

const ODF_TypeDescriptor ODFObject_Plate::typeDescriptor("plate", "plate", NewPlate);

ODFObject_Plate::ODFObject_Plate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_Plate::Clone() const
{
    return new ODFObject_Plate(*this);
}

const ODF_TypeDescriptor& ODFObject_Plate::GetTypeDescriptor() const
{
    return typeDescriptor;
}

void ODFObject_Plate::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode plate = root.Member(plateKey);
    if (plate.IsPresent())
    {
        mDefinition = plate.value();
    }
}

void ODFObject_Plate::ContributeToVariant(CAVariant& object) const
{
    if (mDefinition.GetKind() != VARIANT_EMPTY)
    {
        ODF_KeyValuePair(plateKey, mDefinition).AddTo(object);
    }
}

bool ODFObject_Plate::CalcXYPosRelToRefPoint(int32_t, int32_t, int32_t, int32_t, int32_t,
                                             ODF_Vector2D& position) const
{
    position = ODF_Vector2D{};
    return false;
}
