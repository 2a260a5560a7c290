/*
 * Adds a movable target to the encoder move: prepare resets the update handle and lets the base
 * class plan the move, and updateTarget later checks a request against encoder and planned
 * direction.
 */
#include "OLStepperRetargetEncMoveControl.h"

#include "OLStepperEncDrive.h"

#include <cmath>

OLStepperRetargetEncMoveControl::OLStepperRetargetEncMoveControl(bool blockDetection, int32_t blockLimit,
                                                                 uint32_t allowedOverrunCounts)
    : OLStepperEncMoveControl(blockDetection, blockLimit, allowedOverrunCounts)
{
}

OLStepperRetargetEncMoveControl::OLStepperRetargetEncMoveControl(const Settings& settings)
    : OLStepperEncMoveControl(settings)
{
}

void OLStepperRetargetEncMoveControl::prepare(OLStepperEncDrive* d, int32_t target, int32_t speed, int32_t current,
                                              int32_t accel, bool expectBlock, bool extStop, int32_t minSpeed,
                                              int32_t accelSpeedDiv, int32_t direction)
{
    // Reset first, because doing it after the base call could wipe a request already made for the
    // new move.
    update.restart();
    OLStepperEncMoveControl::prepare(d, target, speed, current, accel, expectBlock, extStop, minSpeed,
                                     accelSpeedDiv, direction);
}

void OLStepperRetargetEncMoveControl::Update::updateTarget(int32_t target)
{
    OLStepperEncDrive* drive = control.drive;
    bool apply = false;
    if (drive != nullptr && (drive->readControl() & OLStepperMotorDrive::CTRL_RUN) != 0)
    {
        const int32_t e = drive->readEncoder();
        const int32_t direction = control.getPlannedDirection();
        // Both comparisons are strict, so a target equal to the current count is not applied.
        apply = (e < target && direction == 1) || (target < e && direction == -1);
    }
    if (apply)
    {
        drive->writeTarget(target);
        // The register takes counts, the stored position steps, rounded down: 2.5 steps per count
        // and target -3 give -8.
        drive->setTargetPos(static_cast<int32_t>(std::floor(drive->getStepsPerCount().ToDouble() * target)));
    }
    record(target, apply);
}
