#include "TrafficPoll.h"

#include "Clock.h"

#include <sched.h>

int PollAfterTraffic(pollfd* entries, nfds_t count, uint32_t watchUs)
{
    if (watchUs > 0)
    {
        const uint64_t end = Clock::MonotonicCounter() + static_cast<uint64_t>(watchUs) * 1000;
        do
        {
            const int ready = poll(entries, count, 0);
            if (ready != 0)
                return ready;
            // A thread that waits for a processor of a busy host gets this one meanwhile.
            sched_yield();
        } while (Clock::MonotonicCounter() < end);
    }
    return poll(entries, count, -1);
}
