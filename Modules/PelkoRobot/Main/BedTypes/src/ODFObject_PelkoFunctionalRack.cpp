/*
 * Defines the rack type whose JSON may come without reference marks; reading, writing and
 * locations are inherited from ODFObject_PelkoRackBase.
 */
#include "ODFObject_PelkoFunctionalRack.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoFunctionalRack, ODFObject_PelkoRackBase, SignalType::KIND_OTHER, "ODFObject_PelkoFunctionalRack")

namespace
{
ODFObject_TypeBase* NewPelkoFunctionalRack(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoFunctionalRack(nameKey, userCookie, objectNumber);
}
} // namespace

// Shares its second name with ODFObject_PelkoRack, so only the first name tells the two
// descriptors apart.
const ODF_TypeDescriptor ODFObject_PelkoFunctionalRack::typeDescriptor("P5120FunctionalRack", "q4msamplerbimzelrack", NewPelkoFunctionalRack);

// The arguments mean: take the extension as read from JSON, accept a refmarks list from 0 entries
// up, and put the mark height at 0.0.
ODFObject_PelkoFunctionalRack::ODFObject_PelkoFunctionalRack(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
    : ODFObject_PelkoRackBase(nameKey, userCookie, objectNumber, false, 0, 0.0)
{
}

ODFObject_TypeBase* ODFObject_PelkoFunctionalRack::Clone() const
{
    return new ODFObject_PelkoFunctionalRack(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoFunctionalRack::GetTypeDescriptor() const
{
    return typeDescriptor;
}
