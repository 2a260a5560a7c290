#pragma once

#include "ODFObject_PelkoRackBase.h"

// A rack of the sample bed's drawers, whose footprint follows from its spans.
class ODFObject_PelkoRack : public ODFObject_PelkoRackBase
{
    TYPED_OBJECT(ODFObject_PelkoRack)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoRack(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_PelkoRack(const ODFObject_PelkoRack& other) = default;
    ODFObject_PelkoRack& operator=(const ODFObject_PelkoRack& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
};
