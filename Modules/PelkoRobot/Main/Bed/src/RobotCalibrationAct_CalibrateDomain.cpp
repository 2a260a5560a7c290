/*
 * Carries a calibration command for a domain, along with the update result and calibration state
 * that go with it. Like its sibling actions it leaves sending and the common part of the text to
 * RobotCalibrationAction.
 */
#include "RobotCalibrationAct_CalibrateDomain.h"

#include "CalibNames.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RobotCalibrationAct_CalibrateDomain, RobotCalibrationAction, SignalType::KIND_SIGNAL, "RobotCalibrationAct_CalibrateDomain")

RobotCalibrationAct_CalibrateDomain::RobotCalibrationAct_CalibrateDomain(const CalibCmd& command, bool ContinueOnFailures)
    : RobotCalibrationAction(KIND_CALIBRATE_DOMAIN, DRC_DEVICE_CALIB_ACTIONS), command(command), ContinueOnFailures(ContinueOnFailures),
      CalibExec("CalibExec")
{
}

RobotCalibrationAct_CalibrateDomain::~RobotCalibrationAct_CalibrateDomain() = default;

std::string RobotCalibrationAct_CalibrateDomain::details() const
{
    // The update result and the state go through name helpers, so the log shows names and not bare
    // codes.
    return ", CalibCmd=(" + command.toString() + ")" + ", ContinueOnFailures=" + calibFlagText(ContinueOnFailures) +
           ", CalibTranslationUpdateResult=" + calibUpdateResultName(CalibTranslationUpdateResult) +
           ", CalibState=" + calibStateName(CalibState);
}
