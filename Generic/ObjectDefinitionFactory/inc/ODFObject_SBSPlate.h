#pragma once

#include "ODFObject_Plate.h"

// A plate of the standard footprint (length 126.5 to 128.26 mm, width 84.5 to 85.98 mm) whose wells
// hold at most 100000 microlitres; reading reports a plate outside these limits. The type of the
// built-in plates. An object is used by one thread at a time.
class ODFObject_SBSPlate : public ODFObject_Plate
{
    TYPED_OBJECT(ODFObject_SBSPlate)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_SBSPlate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    // The plate, then the footprint and volume checks.
    void PopulateFromJson(const ODF_JsonNode& root) override;
};
