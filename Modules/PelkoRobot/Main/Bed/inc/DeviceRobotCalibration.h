#pragma once

#include "BedDevice.h"

class CalibJobNotification;

// The robot calibration: the device of the calibration actions. It takes the calibration jobs'
// notifications.
// The one instance is made on first use; it runs on the thread of its host.
class DeviceRobotCalibration : public BedDevice
{
public:
    static DeviceRobotCalibration* getInstance();

    // The set-up of INIT phase 2.
    void setupPhase2();
    // Traces the notification and deletes it.
    void handleCalibJobNotification(CalibJobNotification* signal);

private:
    DeviceRobotCalibration();
};
