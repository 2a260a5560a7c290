#pragma once

#include "RobotCalibrationAction.h"
#include "CMRC.h"
#include "CalibCmd.h"

// Has the calibration device calibrate one domain, mark by mark, in its execution record "CalibExec".
class RobotCalibrationAct_CalibrateDomain : public RobotCalibrationAction
{
    TYPED_OBJECT(RobotCalibrationAct_CalibrateDomain)

public:
    RobotCalibrationAct_CalibrateDomain(const CalibCmd& command, bool ContinueOnFailures);
    ~RobotCalibrationAct_CalibrateDomain() override;

    CalibCmd command;
    bool ContinueOnFailures;
    CMRC CalibExec;
    int32_t pointIndex = 0;
    int32_t CalibTranslationUpdateResult = 0;
    int32_t CalibState = 1;

protected:
    std::string details() const override;
};
