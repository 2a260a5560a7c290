#pragma once

#include "BedDevice.h"


// The store of the robot calibration.
// The one instance is made on first use; it runs on the thread of its host.
class DeviceRobotCalibStore : public BedDevice
{
public:
    static DeviceRobotCalibStore* instance();

private:
    DeviceRobotCalibStore();
};
