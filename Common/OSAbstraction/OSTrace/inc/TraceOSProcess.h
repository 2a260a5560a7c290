#pragma once

#include "RunnableObject.h"
#include "SignalHandle.h"

#include <atomic>
#include <cstdint>

class TraceOSPeriodicSig;

// A sampling process of TraceOS: calls its function once per period, driven by a periodic signal that
// it sends back to itself after each period. Once stopped (running false) the signal is parked. Its
// function runs on its own process's thread; other threads only make, start and stop it.
class TraceOSProcess : public RunnableObject
{
public:
    typedef void (*PeriodFunction)();
    static constexpr uint32_t STACK_SIZE = 2000;

    TraceOSProcess(uint32_t periodMs, PeriodFunction function);
    ~TraceOSProcess() override;

    void onThreadStart() override;
    int dispatchSignal(SigBase* signal) override;
    void onThreadEnd() override;

    std::atomic<bool> running;
    int32_t pid;

private:
    uint32_t periodMs;
    PeriodFunction function;
    SignalHandle<TraceOSPeriodicSig> parked;
};
