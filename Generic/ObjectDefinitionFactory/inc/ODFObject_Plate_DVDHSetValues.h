#pragma once

#include "ODFObject_PlateBase_DVDHSetValues.h"

// The set of DVDH values of type "platedvdhsetvalues". An object is used by one thread at a time.
class ODFObject_Plate_DVDHSetValues : public ODFObject_PlateBase_DVDHSetValues
{
    TYPED_OBJECT(ODFObject_Plate_DVDHSetValues)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_Plate_DVDHSetValues(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
};
