#include "TickAllowance.h"

#include <algorithm>

bool TickAllowance::takeQuietly(bool mayBeQuiet)
{
    MutexLock guard(lock);
    ++onTheirWay;
    // A tick that wakes the client is one of those granted all the same.
    const bool granted = quiet > 0;
    if (granted)
        --quiet;
    return granted && mayBeQuiet;
}

void TickAllowance::arrived()
{
    MutexLock guard(lock);
    // A TickSignal that the server did not send (a test's own) was never counted.
    if (onTheirWay > 0)
        --onTheirWay;
}

void TickAllowance::withdraw()
{
    MutexLock guard(lock);
    quiet = 0;
}

void TickAllowance::grant(uint32_t ticks)
{
    MutexLock guard(lock);
    // The ticks on their way come first: they are among those granted, and among the most that wait.
    const uint32_t limit = std::min(ticks, MOST_QUIET_TICKS);
    quiet = limit > onTheirWay ? limit - onTheirWay : 0;
}
