#pragma once

#include "ODFObject_PelkoRackBase.h"

// A functional rack of the sample bed, which may do without reference marks.
class ODFObject_PelkoFunctionalRack : public ODFObject_PelkoRackBase
{
    TYPED_OBJECT(ODFObject_PelkoFunctionalRack)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoFunctionalRack(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_PelkoFunctionalRack(const ODFObject_PelkoFunctionalRack& other) = default;
    ODFObject_PelkoFunctionalRack& operator=(const ODFObject_PelkoFunctionalRack& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
};
