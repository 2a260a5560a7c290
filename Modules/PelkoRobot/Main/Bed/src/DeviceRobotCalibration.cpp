#include "DeviceRobotCalibration.h"

#include "CalibJobNotification.h"
#include "RobotCalibrationEngine.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"

namespace
{
TraceScope calibrationScope("DeviceRobotCalibration");
// The scope of the calibration's plots.
TraceScope calibrationGraphScope("DeviceRobotCalibrationGraph");

int NotBuilt(StringTokenizer&)
{
    return BedDevice::answerNotBuilt("DeviceRobotCalibration");
}

// The shell commands of the device: each answers that the device is not built yet.
TraceFunction cmrStateFunction(&NotBuilt, "DevRC_CMRState()");
TraceFunction calibStateFunction(&NotBuilt, "DevRC_CalibState([int (0)...5])");
TraceFunction getCalibScanAlgorithmFunction(&NotBuilt, "DevRC_GetCalibScanAlgorithm()");
TraceFunction rcpEstimatorsFunction(&NotBuilt, "DevRC_RCPEstimators()");
TraceFunction setCalibScanAlgorithmFunction(&NotBuilt, "DevRC_SetCalibScanAlgorithm( [int 0...(1) ] )");
}  // namespace

DeviceRobotCalibration* DeviceRobotCalibration::getInstance()
{
    static DeviceRobotCalibration device;
    // The calibration engine whose scopes the device keeps is made with it.
    (void)RobotCalibrationEngine::instance();
    return &device;
}

// Channel 0 processes jobs and translations, channel 1 runs the calibration actions.
DeviceRobotCalibration::DeviceRobotCalibration() : BedDevice("DeviceRobotCalibration", calibrationScope, false, 2) {}

void DeviceRobotCalibration::handleCalibJobNotification(CalibJobNotification* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceRobotCalibration: CalibJobNotification dropped");
    signal->free();
}

void DeviceRobotCalibration::setupPhase2() {}
