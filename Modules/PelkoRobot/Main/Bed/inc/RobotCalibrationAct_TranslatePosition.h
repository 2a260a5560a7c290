#pragma once

#include "RobotCalibrationAction.h"
#include "CalibTrnsl.h"
#include "RCP.h"

// Asks the calibration data manager for the calibration of a coordinate translation.
class RobotCalibrationAct_TranslatePosition : public RobotCalibrationAction
{
    TYPED_OBJECT(RobotCalibrationAct_TranslatePosition)

public:
    explicit RobotCalibrationAct_TranslatePosition(const CalibTrnsl& query);
    ~RobotCalibrationAct_TranslatePosition() override;

    CalibTrnsl query;
    RCP rcp;

protected:
    std::string details() const override;
};
