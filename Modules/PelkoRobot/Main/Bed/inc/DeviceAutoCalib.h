#pragma once

#include "BedDevice.h"

class CalibJobAutoCalibNotification;

// The scheduled calibration: the device that queues the calibration jobs and runs them.
// The one instance is made on first use; it runs on the thread of its host.
class DeviceAutoCalib : public BedDevice
{
public:
    static DeviceAutoCalib* instance();

    // The set-up of INIT phase 2.
    void setupPhase2();
    // Traces the job and deletes it.
    void addCalibJob(CalibJobAutoCalibNotification* signal);

private:
    DeviceAutoCalib();
};
