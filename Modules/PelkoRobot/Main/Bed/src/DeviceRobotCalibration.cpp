#include "DeviceRobotCalibration.h"

#include "CalibJobNotification.h"
#include "Trace.h"

DeviceRobotCalibration* DeviceRobotCalibration::getInstance()
{
    static DeviceRobotCalibration device;
    return &device;
}

DeviceRobotCalibration::DeviceRobotCalibration() : BedDevice("DeviceRobotCalibration", false) {}

void DeviceRobotCalibration::handleCalibJobNotification(CalibJobNotification* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceRobotCalibration: CalibJobNotification dropped");
    signal->free();
}

void DeviceRobotCalibration::setupPhase2() {}
