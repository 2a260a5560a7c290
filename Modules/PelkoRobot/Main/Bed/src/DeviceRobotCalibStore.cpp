#include "DeviceRobotCalibStore.h"


DeviceRobotCalibStore* DeviceRobotCalibStore::instance()
{
    static DeviceRobotCalibStore device;
    return &device;
}

DeviceRobotCalibStore::DeviceRobotCalibStore() : BedDevice("DeviceRobotCalibStore", false) {}
