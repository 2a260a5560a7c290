/*
 * Prepares one step-counted stepper move and then reports on it from the drive's registers.
 * prepare keeps the drive and the external-stop choice that evaluate relies on, so it must run
 * first. evaluate can then be polled: it derives the status afresh from the control word at each
 * call.
 */
#include "OLStepperStepMoveControl.h"

#include "OLStepperEncDrive.h"

using D = OLStepperMotorDrive;

OLStepperStepMoveControl::OLStepperStepMoveControl(CyclicInt range) : range(range) {}

void OLStepperStepMoveControl::prepare(OLStepperEncDrive* d, int32_t target, int32_t speed, int32_t current,
                                       int32_t accel, bool, bool moveExtStop, int32_t minSpeed,
                                       int32_t accelSpeedDiv, int32_t direction)
{
    drive = d;
    extStop = moveExtStop;
    // RUN is cleared before the ramp, target and current are rewritten, so these writes do not
    // land in a running move.
    drive->modifyControl(D::CTRL_RUN, 0);
    CyclicInt to = range;
    to = target;
    CyclicInt from = range;
    from = drive->readEncoder();
    drive->setupRamp(from, to, direction, speed, accel, minSpeed, accelSpeedDiv);
    drive->writeTarget(to.Value());
    drive->writeCurrent(current);
    drive->setStartPos(from.Value());
    drive->setTargetPos(to.Value());
    drive->modifyControl(D::CTRL_EXT_STOP | D::CTRL_AUTO_DIR | D::CTRL_FORWARD,
                         (extStop ? D::CTRL_EXT_STOP : 0) | D::CTRL_TARGET_MOVE |
                             (from.DistanceTo(to.Value()) > 0 ? D::CTRL_FORWARD : 0));
}

int32_t OLStepperStepMoveControl::evaluate(int32_t& enc, int32_t& steps, int32_t& status)
{
    steps = drive->readSteps();
    enc = steps;
    const uint32_t control = drive->readControl();
    // With RUN clear, a requested EXT_STOP bit that now reads 0 means the external stop ended the
    // move; if it still reads 1, the target count did.
    if ((control & D::CTRL_RUN) != 0)
        status = OLStepperEncDrive::ST_MOVING;
    else if ((control & D::CTRL_EXT_STOP) == 0 && extStop)
        status = OLStepperEncDrive::ST_ARRIVED_EXT_STOP;
    else
        status = OLStepperEncDrive::ST_ARRIVED_TRGT_CNT;
    return status;
}
