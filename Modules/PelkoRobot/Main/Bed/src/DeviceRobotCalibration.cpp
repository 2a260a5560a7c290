#include "DeviceRobotCalibration.h"

#include "CalibJobNotification.h"
#include "Trace.h"

DeviceRobotCalibration* DeviceRobotCalibration::getInstance()
{
    static DeviceRobotCalibration device;
    return &device;
}

// Channel 0 processes jobs and translations, channel 1 runs the calibration actions.
DeviceRobotCalibration::DeviceRobotCalibration() : BedDevice("DeviceRobotCalibration", false, 2) {}

void DeviceRobotCalibration::handleCalibJobNotification(CalibJobNotification* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceRobotCalibration: CalibJobNotification dropped");
    signal->free();
}

void DeviceRobotCalibration::setupPhase2() {}
