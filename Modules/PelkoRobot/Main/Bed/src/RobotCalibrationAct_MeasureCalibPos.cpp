/*
 * Carries the request to measure a calibration position, including the command, the CMR, and flags
 * for open housing and simulated scanning. The remaining fields describe the progress and result
 * of the measurement and are not set by the constructor's arguments. The base class sends the
 * action and calls details for the text.
 */
#include "RobotCalibrationAct_MeasureCalibPos.h"

#include "CalibNames.h"
#include "ReferenceMarkScanData.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RobotCalibrationAct_MeasureCalibPos, RobotCalibrationAction, SignalType::KIND_SIGNAL, "RobotCalibrationAct_MeasureCalibPos")

RobotCalibrationAct_MeasureCalibPos::RobotCalibrationAct_MeasureCalibPos(const CalibCmd& command, const CMR& cmr,
                                                                         bool PathControl_AllowOpenHousing,
                                                                         bool RobotScanSimulation)
    : RobotCalibrationAction(KIND_MEASURE_CALIB_POS, DRC_DEVICE_CALIB_ACTIONS), command(command), cmr(cmr),
      PathControl_AllowOpenHousing(PathControl_AllowOpenHousing), RobotScanSimulation(RobotScanSimulation)
{
}

RobotCalibrationAct_MeasureCalibPos::~RobotCalibrationAct_MeasureCalibPos() = default;

std::string RobotCalibrationAct_MeasureCalibPos::details() const
{
    // The line break before Hit splits the text in two, so a log reader must expect two lines for
    // this action. The trial index and the evaluation status appear as plain numbers.
    return ", CalibCmd=(" + command.toString() + ")" + ", CMR=(" + cmr.toString() + ")" +
           ", PathControl_AllowOpenHousing=" + calibFlagText(PathControl_AllowOpenHousing) +
           ", RobotScanSimulation=" + calibFlagText(RobotScanSimulation) + ", ScanTrialIdx=" + std::to_string(ScanTrialIdx) +
           ", CalibPoint_XYZ_Act_curr=" + CalibPoint_XYZ_Act_curr.ToString() + ", IsCalibrated=" + calibFlagText(IsCalibrated) +
           ", RCP_curr=" + RCP_curr.toString() + "\nHit=" + calibFlagText(Hit) + ", RMEEvalStatus=" + std::to_string(RMEEvalStatus);
}
