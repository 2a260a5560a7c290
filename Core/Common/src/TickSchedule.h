#pragma once

#include <cstdint>

// When a periodic process ticks next: each tick is due one period after the one before, so that the
// average rate stays at one tick per period; a process that has fallen behind by more than a period
// ticks again at once instead of sleeping. The sleep before a tick lasts until its due time, not a whole
// period, so that the time a tick takes and the oversleep of each wait do not add up from tick to tick. Times are millisecond clock values, which may wrap. Used by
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

    // How long a loop that is about to sleep at nowMs sleeps before the next tick: until that tick is due
    // (0 when it is due already), a whole period before the first tick.
    uint32_t sleepBeforeNext(uint32_t nowMs) const
    {
        if (!started)
            return period;
        const auto left = static_cast<int32_t>(due + period - nowMs);
        return left > 0 ? static_cast<uint32_t>(left) : 0;
    }

    // The next tick starts the schedule again, as the first one did.
    void restart() { started = false; }

    // A loop that rests from nowMs on, ticking no more until a signal comes, and that keeps the times of
    // its ticks: when it has not ticked yet, they are counted from here, as from its first tick.
    void rest(uint32_t nowMs)
    {
        if (!started)
        {
            due = nowMs;
            started = true;
        }
    }

    // That loop goes on at nowMs: the ticks due while it rested are dropped, and the next one is due
    // when it would have been had the loop ticked all along.
    void resume(uint32_t nowMs)
    {
        const auto behind = static_cast<int32_t>(nowMs - due);
        if (started && behind > 0)
            due += static_cast<uint32_t>(behind) - static_cast<uint32_t>(behind) % period;
    }

private:
    uint32_t period;
    uint32_t due = 0;
    bool started = false;
};
