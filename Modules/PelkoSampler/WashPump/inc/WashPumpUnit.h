#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IntervalTimer;
class OLStepperMotorOpSeqDev;

// One wash pump: its open-loop stepper drive "WP-<pump>" with a plain move control, and what the
// running start asked for. Idle: speed -1, no timer and run 0; running while its stop timer runs. Used on
// the thread of the device that holds it.
struct WashPumpUnit
{
    WashPumpUnit(int32_t pump, int32_t drive, uint32_t registerBlock);
    ~WashPumpUnit();

    // "'WP-1', ON : 500 ms, speed: 900, FWD" while the timer runs, "'WP-1', OFF: 500 ms" otherwise.
    std::string statusText() const;
    // Back to idle (the timer is the caller's to kill first).
    void reset();

    std::string name;
    std::unique_ptr<OLStepperMotorOpSeqDev> motor;
    int32_t pump;
    int32_t edge = 0;
    int32_t observedVolume = 0;
    int32_t onTime = 0;
    int32_t speed = -1;
    bool forward = true;
    IntervalTimer* timer = nullptr;
    // The number of the run that the last start began, 0 once a stop has ended it.
    uint32_t run = 0;
};
