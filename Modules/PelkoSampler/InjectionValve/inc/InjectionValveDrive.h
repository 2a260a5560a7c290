#pragma once

#include "PodDriveParams.h"
#include "Rational.h"

#include <cstdint>

class ODFObject_InjectionValvePod;

// The valve motor's drive parameters: the records of the drive type (defaults and limits), the
// parameters of the selected pod and the active ones every move uses. A plain value, owned by the
// valve and used on its thread.
class InjectionValveDrive
{
public:
    // The only drive type: the valve's stepper on its 24 V stage.
    static constexpr int32_t DRIVE_TYPE = 0;
    static constexpr const char* DRIVE_NAME = "StepDrive-268-28B-C1_HW24V";

    InjectionValveDrive();

    // Sets the records of the drive type: its current scale, counts per degree, defaults and limits.
    void updateDriveParamsFromType();
    // The selected pod's entry of the drive type, clamped to the limits, or the defaults when there is
    // no pod or it has no such entry; that becomes the active record too.
    void applyDriveParams(const ODFObject_InjectionValvePod* pod);

    int32_t driveType = DRIVE_TYPE;
    double currentScale = 0.0;
    Rational countsPerDegree;
    InjectionValveDriveParams defaultDriveParams;
    InjectionValveDriveParams driveParamFloor;
    InjectionValveDriveParams driveParamCeiling;
    InjectionValveDriveParams podDriveParams;
    InjectionValveDriveParams activeDriveParams;
};
