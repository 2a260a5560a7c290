#pragma once

#include "ODFObject_PlateBase.h"

// The plate type that rack locations and definitions of type "plate" use; a plate base of its own type.
// An object is used by one thread at a time.
class ODFObject_Plate : public ODFObject_PlateBase
{
    TYPED_OBJECT(ODFObject_Plate)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_Plate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
};
