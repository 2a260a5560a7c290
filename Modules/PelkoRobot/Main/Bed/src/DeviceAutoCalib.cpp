#include "DeviceAutoCalib.h"

#include "CalibJobAutoCalibNotification.h"
#include "Trace.h"

namespace
{
TraceScope autoCalibScope("DeviceAutoCalib");
}  // namespace

DeviceAutoCalib* DeviceAutoCalib::instance()
{
    static DeviceAutoCalib device;
    return &device;
}

DeviceAutoCalib::DeviceAutoCalib() : BedDevice("DeviceAutoCalib", autoCalibScope, false) {}

void DeviceAutoCalib::addCalibJob(CalibJobAutoCalibNotification* signal)
{
    TRACE_STREAM(traceScope(), 1, "DeviceAutoCalib: CalibJobAutoCalibNotification dropped");
    signal->free();
}

void DeviceAutoCalib::setupPhase2() {}
