#include "InjectionValveDrive.h"

#include "InjectionValve.h"
#include "ODFObject_InjectionValvePod.h"
#include "Trace.h"

namespace
{
TraceScope& driveTrace = InjectionValve::traceScope();

// The defaults and limits of the valve's stepper. The ceiling of the currents lies above what a pod
// definition may give for moves and below what it may give for the initialisation run.
constexpr InjectionValveDriveParams stepperDefaults{10000, 6000, 325, 450, 1350, 330, -5};
constexpr InjectionValveDriveParams stepperFloor{100, 100, 36, 36, 36, 36, -5};
constexpr InjectionValveDriveParams stepperCeiling{12000, 12000, 1800, 3600, 3600, 3600, 0};
constexpr int32_t countsPerRevolution = 51200;
// The scale of the drive's current setting.
constexpr double stepperCurrentScale = 0.00512;
}  // namespace

InjectionValveDrive::InjectionValveDrive() : driveParamFloor(stepperFloor)
{
    updateDriveParamsFromType();
    podDriveParams = defaultDriveParams;
    activeDriveParams = defaultDriveParams;
}

void InjectionValveDrive::updateDriveParamsFromType()
{
    TRACE_STREAM(driveTrace, 2, "InjectionValve::updateDriveParamsFromType: set driveType=" << DRIVE_TYPE);
    driveType = DRIVE_TYPE;
    currentScale = stepperCurrentScale;
    countsPerDegree = Rational(countsPerRevolution, 360);
    defaultDriveParams = stepperDefaults;
    driveParamCeiling = stepperCeiling;
    TRACE_STREAM(driveTrace, 2, "act driveType=" << driveType << " \"" << DRIVE_NAME << "\"");
}

void InjectionValveDrive::applyDriveParams(const ODFObject_InjectionValvePod* pod)
{
    podDriveParams = defaultDriveParams;
    if (pod != nullptr)
    {
        const auto entry = pod->driveparams.find(driveType);
        if (entry != pod->driveparams.end())
            podDriveParams =
                ODFObject_InjectionValvePod::clampDriveParams(entry->second, driveParamFloor, driveParamCeiling);
    }
    activeDriveParams = podDriveParams;
}
