#pragma once

#include <cstdint>

#include "SigBase.h"

// A job of a valve for its pressure-limit cluster: announce the limit at rest (INIT), ask for the flow to
// be reduced before a switch (SWITCH; the cluster returns the signal when the switch may start) and end
// the switch with the new rest limit (DONE). A pressure of 0 means no limit.
//
// Threads: owned by one process at a time.
class PressureLimitSignal : public SigBase
{
    TYPED_OBJECT(PressureLimitSignal)

public:
    static constexpr int32_t INIT = 0;
    static constexpr int32_t SWITCH = 1;
    static constexpr int32_t DONE = 2;

    PressureLimitSignal();
    PressureLimitSignal(int32_t job, int32_t pressure);
    ~PressureLimitSignal() override;

    int32_t getJob() const { return job; }
    int32_t getPressure() const { return pressure; }

private:
    int32_t job = INIT;
    int32_t pressure = 0;
};
