/*
 * Defines the rack type whose extension follows from its spans; everything but the settings passed
 * to the base constructor is inherited.
 */
#include "ODFObject_PelkoRack.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoRack, ODFObject_PelkoRackBase, SignalType::KIND_OTHER, "ODFObject_PelkoRack")

namespace
{
ODFObject_TypeBase* NewPelkoRack(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoRack(nameKey, userCookie, objectNumber);
}
} // namespace

const ODF_TypeDescriptor ODFObject_PelkoRack::typeDescriptor("q4msamplerbimzelrack", "q4msamplerbimzelrack", NewPelkoRack);

// The extension limits in the JSON are replaced by computed ones, at least 2 reference marks are
// required, and the mark height is -28.6.
ODFObject_PelkoRack::ODFObject_PelkoRack(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
    : ODFObject_PelkoRackBase(nameKey, userCookie, objectNumber, true, 2, -28.6)
{
}

// The base's copy constructor clones the locations too.
ODFObject_TypeBase* ODFObject_PelkoRack::Clone() const
{
    return new ODFObject_PelkoRack(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoRack::GetTypeDescriptor() const
{
    return typeDescriptor;
}
