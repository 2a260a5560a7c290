#pragma once

#include <cstdint>

#include "Mutex.h"

// The ticks that the timer server may hand a timer client without waking it: while none of the client's
// timers can expire or is to be removed within the next n ticks, taking a tick changes nothing but
// counts. Such a tick is queued quietly (OSUtil::SendQuietly): the client takes it in its order, with
// the tick that wakes it or with any other signal that does, so that every timer counts every tick in
// the same order as when each tick wakes the client. The server's thread takes the ticks; the client's
// thread grants and withdraws them.
class TickAllowance
{
public:
    // The most ticks on their way to a client that may wait in its queue: a client whose timers are all
    // stopped is woken at least this often.
    static constexpr uint32_t MOST_QUIET_TICKS = 50;

    TickAllowance() = default;
    TickAllowance(const TickAllowance&) = delete;
    TickAllowance& operator=(const TickAllowance&) = delete;

    // On the server's thread, for one tick on its way to the client: true when it may be queued quietly;
    // mayBeQuiet false wakes the client in any case.
    bool takeQuietly(bool mayBeQuiet);
    // On the client's thread, with a TickSignal taken.
    void arrived();
    // On the client's thread, before its timers change: the next tick wakes it.
    void withdraw();
    // On the client's thread, after a tick: the coming ticks that change nothing but counts, the ticks
    // still on their way among them.
    void grant(uint32_t ticks);

private:
    Mutex lock;
    uint32_t quiet GUARDED_BY(lock) = 0;
    uint32_t onTheirWay GUARDED_BY(lock) = 0;
};
