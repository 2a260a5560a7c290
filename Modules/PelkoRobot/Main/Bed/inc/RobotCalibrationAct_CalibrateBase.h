#pragma once

#include "RobotCalibrationAction.h"
#include "CalibCmd.h"

#include <vector>

// Has the calibration device calibrate the domains of a base, one after the other.
class RobotCalibrationAct_CalibrateBase : public RobotCalibrationAction
{
    TYPED_OBJECT(RobotCalibrationAct_CalibrateBase)

public:
    RobotCalibrationAct_CalibrateBase(const CalibCmd& command, bool ContinueOnFailures);
    ~RobotCalibrationAct_CalibrateBase() override;

    CalibCmd command;
    bool ContinueOnFailures;
    int32_t VecDomainKeys_CurrIdx = 0;
    std::vector<int32_t> VecDomainKeys;

protected:
    std::string details() const override;
};
