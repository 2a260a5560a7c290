#pragma once

#include "RobotCalibrationAction.h"
#include "CMR.h"
#include "CalibCmd.h"

// Has the calibration device carry out a calibration command; it answers the update result, the
// calibration state, the measured mark and whether the mark was hit.
class RobotCalibrationAct_Command : public RobotCalibrationAction
{
    TYPED_OBJECT(RobotCalibrationAct_Command)

public:
    explicit RobotCalibrationAct_Command(const CalibCmd& command);
    ~RobotCalibrationAct_Command() override;

    CalibCmd command;
    int32_t CalibTranslationUpdateResult = 0;
    int32_t CalibState = 0;
    CMR cmr;
    bool Hit = false;

protected:
    std::string details() const override;
};
