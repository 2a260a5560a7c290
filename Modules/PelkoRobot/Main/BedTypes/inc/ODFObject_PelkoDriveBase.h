#pragma once

#include "DriveParams.h"
#include "ODFObject_TypeBase.h"
#include "ODF_TypeDescriptor.h"

// The parameters of any axis drive of the robot, read and written as the member "driveparam". An
// object is used by one thread at a time.
class ODFObject_PelkoDriveBase : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_PelkoDriveBase)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoDriveBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_PelkoDriveBase(const ODFObject_PelkoDriveBase& other) = default;
    ODFObject_PelkoDriveBase& operator=(const ODFObject_PelkoDriveBase& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    // Every parameter that is present, within its range; bad values are reported and reading goes on.
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;

    DriveParams params;

protected:
    // A second view of the member "driveparam" under the root, for the places of later reports: it
    // reports no member missing and warns of no member never looked up, as the reading did that.
    static ODF_JsonNode ParameterNode(const ODF_JsonNode& root);
    // The view of the gear ratio within that view (the parameter view itself when it is absent).
    static ODF_JsonNode GearRatioNode(const ODF_JsonNode& parameters);
};
