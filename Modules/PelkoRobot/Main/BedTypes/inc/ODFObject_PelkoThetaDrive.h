#pragma once

#include "ODFObject_PelkoDriveBase.h"

// The parameters of the robot's theta (rotation) drive, whose gear ratio must lie within 0.9 to 100.
class ODFObject_PelkoThetaDrive : public ODFObject_PelkoDriveBase
{
    TYPED_OBJECT(ODFObject_PelkoThetaDrive)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoThetaDrive(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_PelkoThetaDrive(const ODFObject_PelkoThetaDrive& other) = default;
    ODFObject_PelkoThetaDrive& operator=(const ODFObject_PelkoThetaDrive& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
};
