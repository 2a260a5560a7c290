#include "PeriodicBeat.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "Clock.h"

namespace
{
constexpr uint64_t NS_PER_SECOND = 1000000000ULL;

timespec toTimespec(uint64_t ns)
{
    timespec value{};
    value.tv_sec = static_cast<time_t>(ns / NS_PER_SECOND);
    value.tv_nsec = static_cast<long>(ns % NS_PER_SECOND);
    return value;
}

// Reads one 8-byte counter of a timer or event descriptor; 0 when there is nothing to read.
uint64_t readCounter(int descriptor)
{
    uint64_t value = 0;
    for (;;)
    {
        ssize_t length = read(descriptor, &value, sizeof value);
        if (length == sizeof value)
            return value;
        if (length < 0 && errno == EINTR)
            continue;
        return 0;
    }
}
}  // namespace

PeriodicBeat::PeriodicBeat(uint64_t periodNs)
    : period(periodNs), start(Clock::MonotonicCounter()), answered(0), armedBeat(0),
      timerDescriptor(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
      wakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!IsValid())
        return;
    if (!arm(1))
    {
        close(timerDescriptor);
        timerDescriptor = -1;
    }
}

PeriodicBeat::~PeriodicBeat()
{
    if (timerDescriptor >= 0)
        close(timerDescriptor);
    if (wakeDescriptor >= 0)
        close(wakeDescriptor);
}

bool PeriodicBeat::IsValid() const
{
    return period > 0 && timerDescriptor >= 0 && wakeDescriptor >= 0;
}

bool PeriodicBeat::arm(uint64_t beat)
{
    // Clock::MonotonicCounter is CLOCK_MONOTONIC in ns, so the deadlines are the same numbers. Setting
    // the timer clears its count of expiries: the answers come from the clock, not from that count.
    itimerspec schedule{};
    schedule.it_value = toTimespec(DueTime(beat));
    schedule.it_interval = toTimespec(period);
    if (timerfd_settime(timerDescriptor, TFD_TIMER_ABSTIME, &schedule, nullptr) != 0)
        return false;
    armedBeat = beat;
    return true;
}

uint64_t PeriodicBeat::dueAt(uint64_t now) const
{
    return now < start ? 0 : (now - start) / period;
}

uint64_t PeriodicBeat::Wait(int64_t timeoutNs, uint64_t quietBeats)
{
    if (!IsValid())
        return 0;
    // The timer, set to beat b, expires at every beat from b on; beats up to the answered one have been
    // told already. It is set again only when the wait is to end at another beat.
    const uint64_t wakeBeat = answered + 1 + quietBeats;
    if (wakeBeat != std::max(armedBeat, answered + 1))
        (void)arm(wakeBeat);  // refused: the wait ends at the beat it ended at before
    pollfd descriptors[2] = {{timerDescriptor, POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
    const timespec limit = toTimespec(timeoutNs < 0 ? 0 : static_cast<uint64_t>(timeoutNs));
    while (ppoll(descriptors, 2, timeoutNs < 0 ? nullptr : &limit, nullptr) < 0 && errno == EINTR)
    {
    }
    if ((descriptors[1].revents & POLLIN) != 0)
        readCounter(wakeDescriptor);
    if ((descriptors[0].revents & POLLIN) != 0)
        readCounter(timerDescriptor);
    // The clock is read after the timer, so a beat that expires after the read above is still counted
    // now or makes the timer ready for the next wait; beats missed by a late waiter are counted too.
    const uint64_t due = dueAt(Clock::MonotonicCounter()) - answered;
    answered += due;
    return due;
}

void PeriodicBeat::Wake()
{
    if (wakeDescriptor < 0)
        return;
    const uint64_t one = 1;
    while (write(wakeDescriptor, &one, sizeof one) < 0 && errno == EINTR)
    {
    }
}

uint64_t PeriodicBeat::DueTime(uint64_t beat) const
{
    return start + beat * period;
}

uint64_t PeriodicBeat::GetBeatCount() const
{
    return answered;
}

uint64_t PeriodicBeat::GetPeriod() const
{
    return period;
}
