#pragma once

#include <cstdint>

// When a periodic process ticks next: each tick is due one period after the one before, so that the
// average rate stays at one tick per period; a process that has fallen behind by more than a period
// ticks again at once instead of sleeping. Times are millisecond clock values, which may wrap. Used by
// the process's own thread.
class TickSchedule
{
public:
    explicit TickSchedule(uint32_t periodMs) : period(periodMs) {}

    // A tick that starts at nowMs: whether the loop sleeps a period before the next one.
    bool tickAt(uint32_t nowMs)
    {
        if (!started)
        {
            due = nowMs - period;
            started = true;
        }
        due += period;
        return static_cast<int32_t>(due + period - nowMs) >= 0;
    }

    // The next tick starts the schedule again, as the first one did.
    void restart() { started = false; }

private:
    uint32_t period;
    uint32_t due = 0;
    bool started = false;
};
