/*
 * Carries a single calibration command to the calibration device and has room for its outcome.
 * Kind and selector are fixed by the constructor.
 */
#include "RobotCalibrationAct_Command.h"

#include "CalibNames.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RobotCalibrationAct_Command, RobotCalibrationAction, SignalType::KIND_SIGNAL, "RobotCalibrationAct_Command")

RobotCalibrationAct_Command::RobotCalibrationAct_Command(const CalibCmd& command)
    : RobotCalibrationAction(KIND_COMMAND, DRC_DEVICE_CALIB_ACTIONS), command(command)
{
}

RobotCalibrationAct_Command::~RobotCalibrationAct_Command() = default;

std::string RobotCalibrationAct_Command::details() const
{
    // The command comes first and the outcome fields after it, so one line shows both the request
    // and its result.
    return ", CalibCmd=(" + command.toString() + ")" + ", CalibTranslationUpdateResult=" +
           calibUpdateResultName(CalibTranslationUpdateResult) + ", CalibState=" + calibStateName(CalibState) +
           ", CMR=(" + cmr.toString() + ")" + ", Hit=" + calibFlagText(Hit);
}
