#pragma once

#include "ODFObject_TypeBase.h"
#include "ODF_TypeDescriptor.h"
#include "PodDriveParams.h"
#include "PodPositionGroup.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A pod of the sampler's injection valve as an object definition under "q4minjvalvepod": the rotor's
// angles per logical position, the position groups of the flow paths and the valve motor's drive
// parameters per drive type. An object is used by one thread at a time.
class ODFObject_InjectionValvePod : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_InjectionValvePod)

public:
    // A drive type given twice.
    static constexpr int32_t ERROR_TYPE_NOT_UNIQUE = 30519;
    // Group selectors of the injection valve besides the group types.
    static constexpr int32_t GROUP_DEFAULT = -3;
    static constexpr int32_t GROUP_SET = -2;
    static constexpr int32_t GROUP_CURRENT = -1;

    static const ODF_TypeDescriptor typeDescriptor;
    // The limits the reader checks the drive parameters against.
    static const PodDriveParams driveParamsMinimum;
    static const PodDriveParams driveParamsMaximum;

    ODFObject_InjectionValvePod(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_InjectionValvePod(const ODFObject_InjectionValvePod& other) = default;
    ODFObject_InjectionValvePod& operator=(const ODFObject_InjectionValvePod& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;

    // False, out unchanged, when there is no angle of that index.
    bool angle(int32_t index, double& out) const;
    // A copy of the group of that index, or a default group.
    PodPositionGroup group(int32_t index) const;

    // Each field raised to the minimum's and then lowered to the maximum's.
    static PodDriveParams clampDriveParams(const PodDriveParams& record, const PodDriveParams& minimum,
                                           const PodDriveParams& maximum);
    // "ANALYTICAL", "PREPARATIVE", "DEFAULT", "SET", "CURRENT", else "UNKNOWN".
    static const char* podGroupName(int32_t selector);

    std::vector<double> angles;
    double indexangle = 0.0;
    std::vector<PodPositionGroup> groups;
    std::map<int32_t, PodDriveParams> driveparams;

private:
    void readGroups(const ODF_JsonNode& list);
    void readDriveParams(const ODF_JsonNode& list);
};
