#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "OSUtilClock.h"
#include "TimerHook.h"

// While it lives, no timer of the OS model runs: every timer set is recorded and gets a handle of its
// own, which the test expires itself with a TimeOverSignal. Any thread may set timers; the test's
// thread reads.
class ManualTimers : public TimerHook
{
public:
    struct Timer
    {
        IntervalTimer* handle;
        uint32_t timeMs;
        uint32_t cookie;
        int32_t repetition;
        SigConsumer* consumer;
        bool killed;
    };

    ManualTimers() { OSUtil::SetTimerHook(this); }
    ~ManualTimers() override { OSUtil::SetTimerHook(nullptr); }

    IntervalTimer* setTimer(uint32_t timeMs, uint32_t cookie, int32_t repetition, SigConsumer* consumer) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Handles are never followed, only compared.
        auto* handle = reinterpret_cast<IntervalTimer*>(static_cast<uintptr_t>(0x1000 + 0x10 * timers.size()));
        timers.push_back({handle, timeMs, cookie, repetition, consumer, false});
        return handle;
    }
    void killTimer(IntervalTimer* handle) override
    {
        std::lock_guard<std::mutex> guard(lock);
        for (Timer& timer : timers)
            timer.killed = timer.killed || timer.handle == handle;
    }
    void stopTimer(IntervalTimer*) override {}
    void resumeTimer(IntervalTimer*) override {}

    std::vector<Timer> Timers()
    {
        std::lock_guard<std::mutex> guard(lock);
        return timers;
    }
    // The handle of the timer set last (null while none is).
    IntervalTimer* Last()
    {
        std::lock_guard<std::mutex> guard(lock);
        return timers.empty() ? nullptr : timers.back().handle;
    }

private:
    std::mutex lock;
    std::vector<Timer> timers;
};
