#pragma once

#include "CyclicInt.h"
#include "OLStepperMoveControl.h"

// A move in the drive's own register units (target in encoder units, the step counter on an axis
// without encoder; speeds in steps per second) that only reads the FPGA's stop state.
class OLStepperStepMoveControl : public OLStepperMoveControl
{
public:
    explicit OLStepperStepMoveControl(CyclicInt range = CyclicInt(INT32_MIN, INT32_MAX));

    void prepare(OLStepperEncDrive* drive, int32_t target, int32_t speed, int32_t current, int32_t accel,
                 bool expectBlock, bool extStop, int32_t minSpeed, int32_t accelSpeedDiv, int32_t direction) override;
    // Both positions are the step counter.
    int32_t evaluate(int32_t& enc, int32_t& steps, int32_t& status) override;

private:
    CyclicInt range;
    bool extStop = false;
};
