#include "TrafficPoll.h"

#include "Clock.h"

#include <sched.h>

namespace
{
// Looks between two yields: a look is a system call or a queue's lock, so that the thread gives a busy
// host's processor away every few microseconds, yet does not add a system call to every look.
constexpr int LOOKS_PER_YIELD = 8;

struct PollEntries
{
    pollfd* entries;
    nfds_t count;
};

int PollAtOnce(void* context)
{
    const auto* poll_ = static_cast<const PollEntries*>(context);
    return poll(poll_->entries, poll_->count, 0);
}
} // namespace

int WatchAfterTraffic(uint32_t watchUs, int (*look)(void* context), void* context)
{
    if (watchUs == 0)
        return 0;
    const uint64_t end = Clock::MonotonicCounter() + static_cast<uint64_t>(watchUs) * 1000;
    int looks = 0;
    do
    {
        const int answer = look(context);
        if (answer != 0)
            return answer;
        // A thread that waits for a processor of a busy host gets this one meanwhile.
        if (++looks % LOOKS_PER_YIELD == 0)
            sched_yield();
    } while (Clock::MonotonicCounter() < end);
    return 0;
}

int PollAfterTraffic(pollfd* entries, nfds_t count, uint32_t watchUs)
{
    PollEntries watched{entries, count};
    const int ready = WatchAfterTraffic(watchUs, PollAtOnce, &watched);
    if (ready != 0)
        return ready;
    return poll(entries, count, -1);
}
