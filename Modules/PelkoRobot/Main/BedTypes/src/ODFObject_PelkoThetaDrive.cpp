/*
 * Narrows the general drive to a theta drive by holding its gear ratio to 0.9 to 100. Reading is
 * left to the base class, and the check then runs on the value the object ended up with.
 */
#include "ODFObject_PelkoThetaDrive.h"

#include "ODF_JsonNode.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoThetaDrive, ODFObject_PelkoDriveBase, SignalType::KIND_OTHER,
                    "ODFObject_PelkoThetaDrive")

namespace
{
ODFObject_TypeBase* NewThetaDrive(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoThetaDrive(nameKey, userCookie, objectNumber);
}

constexpr double minGearRatio = 0.9;
constexpr double maxGearRatio = 100.0;
} // namespace

const ODF_TypeDescriptor ODFObject_PelkoThetaDrive::typeDescriptor("thetadrive", "driveparams", NewThetaDrive);

ODFObject_PelkoThetaDrive::ODFObject_PelkoThetaDrive(const std::string& nameKey, const std::string& userCookie,
                                                     uint32_t objectNumber)
    : ODFObject_PelkoDriveBase(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_PelkoThetaDrive::Clone() const
{
    return new ODFObject_PelkoThetaDrive(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoThetaDrive::GetTypeDescriptor() const
{
    return typeDescriptor;
}

void ODFObject_PelkoThetaDrive::PopulateFromJson(const ODF_JsonNode& root)
{
    // Must come first, as it fills the params that the check below looks at.
    ODFObject_PelkoDriveBase::PopulateFromJson(root);
    // Tests the held value and not the JSON text, so a ratio the text leaves out is checked too.
    // The limits themselves pass: 0.9 and 100 are accepted, 0.5 and 100.5 are reported.
    if (params.gearratio < minGearRatio || params.gearratio > maxGearRatio)
    {
        // Reports at the ratio's node and leaves the value in params unchanged.
        GearRatioNode(ParameterNode(root)).ReportOutOfRange(minGearRatio, maxGearRatio);
    }
}
