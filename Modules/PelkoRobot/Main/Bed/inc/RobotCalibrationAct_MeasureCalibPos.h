#pragma once

#include "RobotCalibrationAction.h"
#include "CMR.h"
#include "CalibCmd.h"
#include "RCP.h"
#include "Vector3.h"

#include <memory>

class ReferenceMarkScanData;

// Has the calibration device measure one calibration mark; it answers the scan trial, the measured
// position, the calibration it used and the evaluation's status.
class RobotCalibrationAct_MeasureCalibPos : public RobotCalibrationAction
{
    TYPED_OBJECT(RobotCalibrationAct_MeasureCalibPos)

public:
    RobotCalibrationAct_MeasureCalibPos(const CalibCmd& command, const CMR& cmr, bool PathControl_AllowOpenHousing,
                                    bool RobotScanSimulation);
    ~RobotCalibrationAct_MeasureCalibPos() override;

    CalibCmd command;
    CMR cmr;
    bool PathControl_AllowOpenHousing;
    bool RobotScanSimulation;
    int32_t ScanTrialIdx = 0;
    // The position the sensor is aimed at (mm); after each evaluation the fitted centre.
    Vector3 CalibPoint_XYZ_Act_curr;
    bool IsCalibrated = false;
    RCP RCP_curr;
    // The scan pattern of the last trial with its edges; the transport's jobs use it.
    std::unique_ptr<ReferenceMarkScanData> scanData;
    bool Hit = false;
    int32_t RMEEvalStatus = 0;

protected:
    std::string details() const override;
};
