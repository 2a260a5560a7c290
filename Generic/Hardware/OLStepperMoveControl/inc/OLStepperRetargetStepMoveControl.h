#pragma once

#include "OLStepperStepMoveControl.h"
#include "OLStepperTargetUpdate.h"

// A step move whose target other code may move ahead while it runs (getTargetUpdate).
class OLStepperRetargetStepMoveControl : public OLStepperStepMoveControl
{
public:
    explicit OLStepperRetargetStepMoveControl(CyclicInt range = CyclicInt(INT32_MIN, INT32_MAX));

    void prepare(OLStepperEncDrive* drive, int32_t target, int32_t speed, int32_t current, int32_t accel,
                 bool expectBlock, bool extStop, int32_t minSpeed, int32_t accelSpeedDiv, int32_t direction) override;

    OLStepperTargetUpdate& getTargetUpdate() { return update; }

private:
    class Update : public OLStepperTargetUpdate
    {
    public:
        explicit Update(OLStepperRetargetStepMoveControl& control) : control(control) {}
        // Applied while the motor runs and the target lies ahead of the encoder in the move's direction.
        void updateTarget(int32_t target) override;
        void restart() { reset(); }

    private:
        OLStepperRetargetStepMoveControl& control;
    };

    Update update{*this};
    std::atomic<int32_t> direction{0};
};
