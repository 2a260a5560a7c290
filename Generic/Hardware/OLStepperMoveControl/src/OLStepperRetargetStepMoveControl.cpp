/*
 * Adds a movable target to the step move, using the direction read back from the drive after the
 * base class has prepared it.
 */
#include "OLStepperRetargetStepMoveControl.h"

#include "OLStepperEncDrive.h"

OLStepperRetargetStepMoveControl::OLStepperRetargetStepMoveControl(CyclicInt range) : OLStepperStepMoveControl(range)
{
}

void OLStepperRetargetStepMoveControl::prepare(OLStepperEncDrive* d, int32_t target, int32_t speed, int32_t current,
                                               int32_t accel, bool expectBlock, bool extStop, int32_t minSpeed,
                                               int32_t accelSpeedDiv, int32_t moveDirection)
{
    update.restart();
    OLStepperStepMoveControl::prepare(d, target, speed, current, accel, expectBlock, extStop, minSpeed,
                                      accelSpeedDiv, moveDirection);
    // Read after the base call, so it reflects the control word in force rather than the requested
    // moveDirection, and is either 1 or -1.
    direction.store((drive->readControl() & OLStepperMotorDrive::CTRL_FORWARD) != 0 ? 1 : -1);
}

void OLStepperRetargetStepMoveControl::Update::updateTarget(int32_t target)
{
    OLStepperEncDrive* drive = control.drive;
    bool apply = false;
    if (drive != nullptr && (drive->readControl() & OLStepperMotorDrive::CTRL_RUN) != 0)
    {
        const int32_t e = drive->readEncoder();
        const int32_t direction = control.direction.load();
        // Moving forward at 500, a target of 800 is applied, while 500 or 300 is just recorded.
        apply = (e < target && direction == 1) || (target < e && direction == -1);
    }
    if (apply)
    {
        drive->writeTarget(target);
        // Register and stored position share one unit here, so no ratio is applied.
        drive->setTargetPos(target);
    }
    record(target, apply);
}
