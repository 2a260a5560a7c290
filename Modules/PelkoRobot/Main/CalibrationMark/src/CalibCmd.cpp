/*
 * Turns the numbers of a calibration command into text. toString joins command, variant and scan
 * mode without separators of its own, so variantText and scanModeText bring their leading comma
 * and give an empty string for a number they have no text for. The returned pointers are to string
 * literals, which live as long as the program and must not be freed.
 */
#include "CalibCmd.h"

#include "CalibNames.h"

const char* CalibCmd::commandText(int32_t command)
{
    switch (command)
    {
    case QUERY_CALIB_CQL:
        return "Query calib CQL";
    case REQUEST_CALIB_DOMAIN:
        return "Request calib domain";
    case EXECUTE_CALIB_DOMAIN:
        return "Execute calib domain";
    case SERVICE_CALIB_DRAWER:
        return "Service calib drawer";
    case SERVICE_CALIB_STORE:
        return "Service calib store";
    case SERVICE_CALIB_ZERO:
        return "Service calib zero";
    case CHECK_STATUS:
        return "CheckStatus";
    case RESET_DOMAIN:
        return "Reset domain";
    case CALIBRATE_DOMAIN:
        return "Calibrate domain";
    case CALIBRATE_DOMAIN_SERVICE:
        return "Calibrate domain service";
    case CONTINUE_EXECUTE_COMPUTE:
        return "ContinueExecuteCompute";
    case ONLY_COMPUTE:
        return "OnlyCompute";
    case POINT_CHECK_STATUS:
        return "PointCheckStatus";
    case POINT_HIT_TEST:
        return "PointHitTest";
    case POINT_SCAN:
        return "PointScan";
    case POINT_SCAN_FORCE:
        return "PointScanForce";
    case RCC_SET_SCANALGORITHM:
        return "RCC_SET_SCANALGORITHM";
    case RCC_GET_SCANALGORITHM:
        return "RCC_GET_SCANALGORITHM";
    // Catches CONFIG_JOB as well as every number without a case, such as 0, 16 or 21, so this text
    // alone does not prove that the command is CONFIG_JOB.
    default:
        return "Config job";
    }
}

const char* CalibCmd::variantText(int32_t variant)
{
    // One numbering serves all commands; whether a variant suits the command is not checked here.
    switch (variant)
    {
    case 1:
        return ",Configure domain";
    case 2:
        return ",Remove domain";
    case 3:
        return ",Normal poses";
    case 4:
        return ",Normal poses/1 Alt pose";
    case 5:
        return ",All poses";
    case 6:
        return ",Nominal start-pos.";
    case 7:
        return ",Calibrated start-pos.";
    default:
        return "";
    }
}

const char* CalibCmd::scanModeText(int32_t scanMode)
{
    switch (scanMode)
    {
    case 1:
        return ",Housing closed";
    case 2:
        return ",Housing open";
    case 3:
        return ",Robust scanning";
    case 4:
        return ",Update scanning";
    default:
        return "";
    }
}

std::string CalibCmd::toString() const
{
    // Starting with a std::string makes + join text; two plain literals or pointers could not be
    // added.
    return std::string("CalCmd=(") + commandText(command) + variantText(variant) + scanModeText(scanMode) +
           ",SL=" + calibScopeLevelName(SL) + ",KB=" + std::to_string(KB) + ",KD=" + std::to_string(KD) +
           ",PIdx=" + std::to_string(PIdx) + ",Prm1=" + std::to_string(Prm1) + ")";
}
