#pragma once

#include "OLStepperEncMoveControl.h"
#include "OLStepperTargetUpdate.h"

// An encoder move whose target (in counts) other code may move ahead while it runs; a move planned AUTO
// takes no update.
class OLStepperRetargetEncMoveControl : public OLStepperEncMoveControl
{
public:
    OLStepperRetargetEncMoveControl(bool blockDetection, int32_t blockLimit, uint32_t allowedOverrunCounts);
    explicit OLStepperRetargetEncMoveControl(const Settings& settings);

    void prepare(OLStepperEncDrive* drive, int32_t target, int32_t speed, int32_t current, int32_t accel,
                 bool expectBlock, bool extStop, int32_t minSpeed, int32_t accelSpeedDiv, int32_t direction) override;

    OLStepperTargetUpdate& getTargetUpdate() { return update; }

private:
    class Update : public OLStepperTargetUpdate
    {
    public:
        explicit Update(OLStepperRetargetEncMoveControl& control) : control(control) {}
        void updateTarget(int32_t target) override;
        void restart() { reset(); }

    private:
        OLStepperRetargetEncMoveControl& control;
    };

    Update update{*this};
};
