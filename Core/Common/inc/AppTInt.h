#pragma once

#include <atomic>
#include <cstdint>

#include "AppIntProcessBase.h"

// The base of the processes that work at a fixed rate: the thread waits until the next tick is due
// (one period after the one before), handles the signals that arrived and the fast-semaphore counts,
// and calls tick, keeping the average rate when a tick runs late. It ticks only after the core has opened its interrupts and while ticks are enabled
// (Start enables them, Stop disables them while the signals are still handled). While the process says
// it is resting, its ticks would do nothing: the thread then sleeps until a signal comes, and its
// ticks start again one period after that signal, or, where the process keeps its tick times, at the
// next of the times they had before. When its loop ends the thread goes on receiving
// until the process is killed.
//
// tick and the handlers run on the process's own thread; Start, Stop and terminate are called by other
// processes.
class AppTInt : public AppIntProcessBase
{
public:
    // Periodic work.
    virtual void tick() = 0;

    // Prepares (when still created) and enables the ticks.
    void Start() override;
    // Disables the ticks; the thread keeps running.
    void Stop() override;
    // Also disables the ticks and starts the thread.
    void prepare(int argument) override;
    // Ends the loop and the process: from another thread it waits for the loop to end and then for
    // the process; on the process's own thread it only asks for both and returns.
    void terminate() override;

    uint32_t getPeriod() const { return period; }
    bool ticksEnabled() const { return ticking; }

protected:
    AppTInt(const char* name, uint32_t periodMs, uint32_t stackSize, int abortFlag);

    // Whether the ticks have nothing to do until a signal changes that; asked on the process's own
    // thread before each tick.
    virtual bool resting() const { return false; }
    // Whether the ticks after a rest keep the times they had before it (every tick due a whole number of
    // periods after the first), instead of starting one period after the signal that ended it.
    virtual bool keepsTickTimesWhileResting() const { return false; }

private:
    bool isControlSignal(SigBase* signal) const override;
    // The tick loop.
    void runLoop() override;
    // Sleeps ms in pieces, handling the signals after each piece; false when the process ends.
    bool waitFor(uint32_t ms);
    // Waits at most ms for a signal, a fast-semaphore count or a terminate from another process, and
    // takes nothing; false when the process ends.
    bool awaitWork(uint32_t ms);
    // Sleeps until a signal comes and handles it with the signals after it, serving the fast counts
    // that come meanwhile; false when the process ends.
    bool restUntilSignal();
    // Every waiting signal, then the fast-semaphore counts; false when a kill ended the pass.
    bool processSignals();

    uint32_t period;
    std::atomic<bool> ticking{false};
};
