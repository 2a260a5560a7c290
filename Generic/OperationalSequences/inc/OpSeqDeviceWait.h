#pragma once

#include <atomic>
#include <cstdint>

#include "AppTInt.h"
#include "OpSeqDevice.h"
#include "OpSeqWaitList.h"

class OpSeqActionWait;
class TimeOverSignal;
template <class Device>
class OpSeqBlockInstance;

// The block's wait device: a periodic process (100 ms) that keeps the waiting actions, counts their
// time down on each tick and sends each back done when its time is over. It writes no trace itself:
// its lines go as signals to the block's OpSeqTraceProcess. Ticks and signals run on its own thread
// (the periodic loop of AppTInt, with its catch-up after a stall); instance and destroyInstance are
// called by other processes of the block.
//
// With no wait listed its ticks would do nothing: the loop then sleeps until a signal comes, taking it at
// once, and ticks again at the next of its former tick times, so that every wait is due on the tick it
// was due on had the device ticked all along.
//
// Time seam: on test time the device's own clock stands still (the loop rests) and each TimeOverSignal
// it receives is one tick, so that a test drives its waits as it drives the other timers of the OS
// model.
class OpSeqDeviceWait : public OpSeqDevice, public AppTInt
{
public:
    static constexpr uint32_t PERIOD_MS = 100;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The trace level bits of the deferred lines (level 3).
    static constexpr int32_t TRACE_LEVEL = 4;

    // The block's trace process goes first; waits still listed are neither sent back nor deleted.
    ~OpSeqDeviceWait() override;

    // Wait actions to the handler below, every other signal to the system handling.
    void sigHandler(SigBase* signal) override;
    void sigHandler(OpSeqActionWait* action);
    // On test time: one tick.
    void sigHandler(TimeOverSignal* signal);
    // Counts the waits down and sends back those that are due.
    void tick() override;
    // AbortBegin sends back every wait that is not of a running atomic sequence.
    void DefaultAbortHandler(AbortSignal* signal) override;
    void traceDumpStorage();

    // Switches between the real clock and test time (any thread; the device asks before each tick).
    void setTestTime(bool on) { testTime = on; }

    // The calling block's device (and trace process), made and started on the first call.
    static OpSeqDeviceWait* instance();
    // Ends and deletes the calling block's device, if any.
    static void destroyInstance();

protected:
    bool resting() const override { return testTime || waiting.entries().empty(); }
    bool keepsTickTimesWhileResting() const override { return true; }

private:
    // Only instance makes the device: one per block.
    friend class OpSeqBlockInstance<OpSeqDeviceWait>;
    OpSeqDeviceWait();

    OpSeqWaitList waiting{PERIOD_MS};
    bool aborting = false;
    std::atomic<bool> testTime{false};
};
