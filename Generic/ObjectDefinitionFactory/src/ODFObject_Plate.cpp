/*
 * Makes the concrete plate type, which adds to ODFObject_PlateBase only its own type record,
 * factory and copy.
 */
#include "ODFObject_Plate.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_Plate, ODFObject_PlateBase, SignalType::KIND_OTHER, "ODFObject_Plate")

namespace
{
ODFObject_TypeBase* NewPlate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_Plate(nameKey, userCookie, objectNumber);
}
} // namespace

const ODF_TypeDescriptor ODFObject_Plate::typeDescriptor("plate", "plate", NewPlate);

ODFObject_Plate::ODFObject_Plate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
    : ODFObject_PlateBase(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_Plate::Clone() const
{
    // Copies as the derived class; the inherited Clone would yield a plain ODFObject_PlateBase.
    // The caller takes over the new object.
    return new ODFObject_Plate(*this);
}

const ODF_TypeDescriptor& ODFObject_Plate::GetTypeDescriptor() const
{
    return typeDescriptor;
}
