/*
 * Carries a position translation query and the resulting RCP. It uses the data manager selector,
 * not the one for calibration actions.
 */
#include "RobotCalibrationAct_TranslatePosition.h"

#include "CalibNames.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RobotCalibrationAct_TranslatePosition, RobotCalibrationAction, SignalType::KIND_SIGNAL, "RobotCalibrationAct_TranslatePosition")

RobotCalibrationAct_TranslatePosition::RobotCalibrationAct_TranslatePosition(const CalibTrnsl& query)
    : RobotCalibrationAction(KIND_TRANSLATE_POSITION, DRC_DEVICE_DATA_MANAGER), query(query)
{
}

RobotCalibrationAct_TranslatePosition::~RobotCalibrationAct_TranslatePosition() = default;

std::string RobotCalibrationAct_TranslatePosition::details() const
{
    // Query and RCP are printed together, so the text shows what was asked next to the stored
    // result.
    return ", CTT_Query=( " + query.toString() + " )" + ", RCP=" + rcp.toString();
}
