#pragma once

#include <cstdint>

class OLStepperEncDrive;

// The object that loads one kind of stepper move into the drive's registers and watches it until the
// FPGA stops it. OLStepperEncDrive::startMove prepares and starts a move with a control and makes it the
// drive's active control; evaluateMove asks it for the positions and the movement status until the
// move has ended. prepare and start run in the device's process, evaluate in the acquisition tick.
class OLStepperMoveControl
{
public:
    virtual ~OLStepperMoveControl();

    // Loads the drive for the move without starting it (run bit clear). minSpeed -1 and accelSpeedDiv
    // OLStepperMotorDrive::DEFAULT_ACCEL_SPEED_DIV take the drive's defaults; direction 1 "CW", -1 "CCW",
    // 2 "AUTO".
    virtual void prepare(OLStepperEncDrive* drive, int32_t target, int32_t speed, int32_t current, int32_t accel,
                         bool expectBlock, bool extStop, int32_t minSpeed, int32_t accelSpeedDiv,
                         int32_t direction) = 0;
    // Starts the prepared move: sets the run and enable bits.
    virtual void start();
    // The current positions and the movement status (OLStepperEncDrive's codes).
    virtual int32_t evaluate(int32_t& enc, int32_t& steps, int32_t& status) = 0;

protected:
    // The drive of the prepared move; not owned.
    OLStepperEncDrive* drive = nullptr;
};
