#pragma once

#include <cstdint>

// A beat with a fixed period on absolute deadlines of the monotonic clock (Clock::MonotonicCounter):
// beat n is due at start + n x period, however late the waiter was for the beats before, so the beat
// never drifts. A waiter that falls behind learns how many beats have become due meanwhile and can make
// up for them. A waiter that needs no wake-up for some coming beats may let them pass and is told of them
// when it next wakes. Wake ends a wait early from any thread. One thread at a time waits on it; any thread
// may wake it.
class PeriodicBeat
{
public:
    // The first beat is due one period from now.
    explicit PeriodicBeat(uint64_t periodNs);
    ~PeriodicBeat();
    PeriodicBeat(const PeriodicBeat&) = delete;
    PeriodicBeat& operator=(const PeriodicBeat&) = delete;

    // False when the host could not set up the beat; Wait then answers 0 at once.
    bool IsValid() const;
    // Waits until a beat is due, Wake was called or timeoutNs passed (negative: no limit, 0: only
    // look); answers the number of beats that have become due since the last answer (0 when only
    // woken or timed out). quietBeats coming beats do not end the wait: it lasts until the beat after
    // them, and the answer counts them too.
    uint64_t Wait(int64_t timeoutNs = -1, uint64_t quietBeats = 0);
    // Ends the current or the next Wait.
    void Wake();
    // The monotonic time (ns) at which beat n is due; beat 1 is the first.
    uint64_t DueTime(uint64_t beat) const;
    // The number of beats answered by Wait so far.
    uint64_t GetBeatCount() const;
    uint64_t GetPeriod() const;

private:
    // Sets the timer to expire at beat and every period after it; false when the host refused.
    bool arm(uint64_t beat);
    // The number of beats due at the monotonic time now.
    uint64_t dueAt(uint64_t now) const;

    uint64_t period;
    uint64_t start;
    uint64_t answered;
    // The beat the timer was last set to expire at first.
    uint64_t armedBeat;
    int timerDescriptor;
    int wakeDescriptor;
};
