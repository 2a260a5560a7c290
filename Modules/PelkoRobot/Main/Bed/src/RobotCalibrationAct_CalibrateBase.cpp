/*
 * Carries a calibration command as an action for the calibration device, together with the choice
 * to continue after failures. Its constructor fixes the kind and the selector, and the base class
 * does the sending.
 */
#include "RobotCalibrationAct_CalibrateBase.h"

#include "CalibNames.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RobotCalibrationAct_CalibrateBase, RobotCalibrationAction, SignalType::KIND_SIGNAL, "RobotCalibrationAct_CalibrateBase")

RobotCalibrationAct_CalibrateBase::RobotCalibrationAct_CalibrateBase(const CalibCmd& command, bool ContinueOnFailures)
    : RobotCalibrationAction(KIND_CALIBRATE_BASE, DRC_DEVICE_CALIB_ACTIONS), command(command), ContinueOnFailures(ContinueOnFailures)
{
}

RobotCalibrationAct_CalibrateBase::~RobotCalibrationAct_CalibrateBase() = default;

std::string RobotCalibrationAct_CalibrateBase::details() const
{
    // The text opens with a comma because printParams appends it directly to the job id.
    return ", CalibCmd=(" + command.toString() + ")" + ", ContinueOnFailures=" + calibFlagText(ContinueOnFailures) +
           ", VecDomainKeys_CurrIdx=" + std::to_string(VecDomainKeys_CurrIdx);
}
