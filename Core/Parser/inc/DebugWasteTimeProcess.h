#pragma once

#include <atomic>
#include <cstdint>

#include "AppProcess.h"

// A process that takes the processor for a given time at its priority, spinning on the millisecond
// clock when its thread starts; it sets done when the time has passed. Made, started, waited for and
// ended by the debug shell's thread.
class DebugWasteTimeProcess : public AppProcess
{
public:
    DebugWasteTimeProcess(uint8_t priority, uint32_t msecs);
    ~DebugWasteTimeProcess() override;

    // The waste itself, in place of a signal loop.
    void run() override;
    void sigHandler(SigBase* signal) override;

    bool isDone() const { return done.load(); }

private:
    std::atomic<bool> done{false};
    uint32_t msecs;
};
