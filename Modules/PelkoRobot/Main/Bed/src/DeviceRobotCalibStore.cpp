#include "DeviceRobotCalibStore.h"

#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"

namespace
{
TraceScope calibStoreScope("DeviceRobotCalibStore");

int NotBuilt(StringTokenizer&)
{
    return BedDevice::answerNotBuilt("DeviceRobotCalibStore");
}

// The shell commands of the device: each answers that the device is not built yet.
TraceFunction stateFunction(&NotBuilt, "DevRCS_State([int base, int domain])");
}  // namespace

DeviceRobotCalibStore* DeviceRobotCalibStore::instance()
{
    static DeviceRobotCalibStore device;
    return &device;
}

DeviceRobotCalibStore::DeviceRobotCalibStore() : BedDevice("DeviceRobotCalibStore", calibStoreScope, false) {}
