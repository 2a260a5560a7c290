#pragma once

#include "SigBase.h"

#include <cstdint>

// An interrupt delivered later, on the process of a unit: the simulated controller's timeout process
// holds it for delayMs and sends it on to targetPid, whose unit process calls handler with the signal
// and then deletes it. Only the process that holds the signal touches it.
class SimulatedInterruptSignal : public SigBase {
    TYPED_OBJECT(SimulatedInterruptSignal)

public:
    using Handler = void (*)(SimulatedInterruptSignal& signal);

    SimulatedInterruptSignal(Handler handler, int32_t targetPid, uint32_t delayMs)
        : handler(handler), targetPid(targetPid), delayMs(delayMs)
    {
    }
    ~SimulatedInterruptSignal() override;

    Handler getHandler() const { return handler; }
    int32_t getTargetPid() const { return targetPid; }
    uint32_t getDelayMs() const { return delayMs; }

private:
    Handler handler;
    int32_t targetPid;
    uint32_t delayMs;
};
