#pragma once

#include "CyclicInt.h"
#include "OLStepperMoveControl.h"

#include <atomic>

// A move with its target in encoder counts (speeds in counts per second), converted to motor steps with
// the drive's ratio. Preparation reloads the step counter from the encoder; the evaluation recognises an
// overrun of the target by more than the allowed counts (the drive is stopped, -9999), the external stop
// and, with a block limit, the FPGA's block stop (4).
class OLStepperEncMoveControl : public OLStepperMoveControl
{
public:
    struct Settings
    {
        CyclicInt encoderRange;
        CyclicInt stepRange;
        bool blockDetection;
        int32_t blockLimit;
        uint32_t allowedOverrunCounts;
    };

    // Unbounded encoder and step ranges.
    OLStepperEncMoveControl(bool blockDetection, int32_t blockLimit, uint32_t allowedOverrunCounts);
    explicit OLStepperEncMoveControl(const Settings& settings);

    void prepare(OLStepperEncDrive* drive, int32_t target, int32_t speed, int32_t current, int32_t accel,
                 bool expectBlock, bool extStop, int32_t minSpeed, int32_t accelSpeedDiv, int32_t direction) override;
    int32_t evaluate(int32_t& enc, int32_t& steps, int32_t& status) override;

    int32_t getAllowedOverrunSteps() const { return allowedOverrunSteps; }

protected:
    // The direction the ramp was planned for: 1, -1 or 2 (AUTO).
    int32_t getPlannedDirection() const { return plannedDirection.load(); }

private:
    bool expectBlock = false;
    bool extStop = false;
    bool blockDetection;
    std::atomic<int32_t> plannedDirection{0};
    CyclicInt actualEnc;
    CyclicInt actualSteps;
    CyclicInt targetSteps;
    CyclicInt encoderRange;
    CyclicInt stepRange;
    int32_t blockLimit;
    int32_t allowedOverrunSteps = 0;
    uint32_t allowedOverrunCounts;
};
