/*
 * Defines a rack type that differs from its base in the descriptor and in three fixed constructor
 * arguments; reading and writing are inherited.
 */
#include "ODFObject_PelkoWashPort.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoWashPort, ODFObject_PelkoRackBase, SignalType::KIND_OTHER, "ODFObject_PelkoWashPort")

namespace
{
ODFObject_TypeBase* NewPelkoWashPort(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoWashPort(nameKey, userCookie, objectNumber);
}
} // namespace

// The second argument repeats the text of RackJsonKeys::rack.
const ODF_TypeDescriptor ODFObject_PelkoWashPort::typeDescriptor("P5120WashPortRack", "q4msamplerbimzelrack", NewPelkoWashPort);

// The last three base arguments are fixed for this type, so the factory's signature stays the
// common one.
ODFObject_PelkoWashPort::ODFObject_PelkoWashPort(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
    : ODFObject_PelkoRackBase(nameKey, userCookie, objectNumber, false, 2, -7.7)
{
}

// Overridden so that a copy made through a base pointer keeps this type.
ODFObject_TypeBase* ODFObject_PelkoWashPort::Clone() const
{
    return new ODFObject_PelkoWashPort(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoWashPort::GetTypeDescriptor() const
{
    return typeDescriptor;
}
