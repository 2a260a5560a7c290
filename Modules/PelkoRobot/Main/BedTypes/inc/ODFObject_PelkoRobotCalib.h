#pragma once

#include "CMR.h"
#include "ODFObject_TypeBase.h"
#include "ODF_TypeDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

// The result of a robot-to-bed calibration: when it was made, whether the housing was closed, the
// calibration marks measured (two lists) and the two parameter sets of the robot's coordinate model,
// the tool parameters ("rtp") and the coordinate correction ("rcp"). Read and written under the member
// "robotcalib". An object is used by one thread at a time.
class ODFObject_PelkoRobotCalib : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_PelkoRobotCalib)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoRobotCalib(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_PelkoRobotCalib(const ODFObject_PelkoRobotCalib& other) = default;
    ODFObject_PelkoRobotCalib& operator=(const ODFObject_PelkoRobotCalib& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;

    uint32_t secsince1970 = 0;
    std::string datetime;
    bool closedHousing = false;
    std::vector<CMR> cmrs;
    std::vector<CMR> cmrsAp;
    double rtpTheta = 0.0;
    double rtpRadius = 0.0;
    double rcpTheta = 0.0;
    double rcpRadius = 0.0;
};
