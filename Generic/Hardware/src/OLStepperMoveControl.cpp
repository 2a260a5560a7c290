/*
 * Starts a move by passing the drive's run and enable bits in one call.
 */
#include "OLStepperMoveControl.h"

#include "OLStepperEncDrive.h"

OLStepperMoveControl::~OLStepperMoveControl() = default;

void OLStepperMoveControl::start()
{
    drive->modifyControl(0, OLStepperMotorDrive::CTRL_RUN | OLStepperMotorDrive::CTRL_ENABLE);
}
