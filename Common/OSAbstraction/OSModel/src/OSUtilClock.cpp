// The clocks and the delay of the OS model.

#include "OSUtilClock.h"

#include "Clock.h"
#include "Mutex.h"
#include "ProcessWait.h"

#include <atomic>

namespace
{
constexpr uint64_t COUNTS_PER_MS = Clock::COUNTER_FREQUENCY / 1000;
constexpr uint64_t COUNTS_PER_US = Clock::COUNTER_FREQUENCY / 1000000;
constexpr uint32_t LAST_SUB_SECOND = 999;

// Milliseconds of the monotonic counter; the microseconds within the current millisecond on request.
uint64_t monotonicMs(uint32_t* microseconds)
{
    uint64_t counter = Clock::MonotonicCounter();
    if (microseconds != nullptr)
        *microseconds = static_cast<uint32_t>((counter / COUNTS_PER_US) % 1000);
    return counter / COUNTS_PER_MS;
}

// The firmware's calendar clock: an offset over the host's clock, which is never set. The sub-second
// counter numbers the reads within one second, one count for every thread under the lock, so that two
// reads of one second never get the same number and their order is the order of the numbers.
struct CalendarClock
{
    // Starts at the host zone's offset, so that the clock answers the host's zone time until it is set.
    CalendarClock() : offset(Clock::HostZoneOffsetSeconds()) {}

    std::atomic<int64_t> offset;
    Mutex readings;
    int64_t lastAnswered GUARDED_BY(readings) = 0;
    uint32_t subSecond GUARDED_BY(readings) = 0;
};

CalendarClock& calendarClock()
{
    static CalendarClock clock;
    return clock;
}

int64_t calendarSeconds()
{
    return Clock::RealtimeSeconds() + calendarClock().offset.load(std::memory_order_relaxed);
}

// The offset is taken before main.
[[maybe_unused]] const CalendarClock& calendarClockAtStart = calendarClock();
} // namespace

uint32_t OSUtil::GetMsTicks(uint32_t* microseconds)
{
    // Wraps after 2^32 ms.
    return static_cast<uint32_t>(monotonicMs(microseconds));
}

uint64_t OSUtil::GetMsTicks64(uint32_t* microseconds)
{
    // The same clock before it is cut to 32 bits: its low word is GetMsTicks, and it never wraps.
    return monotonicMs(microseconds);
}

void OSUtil::Delay(uint32_t ms)
{
    if (ms == 0)
        return;
    const uint64_t target = GetMsTicks64() + ms;
    ProcessWait::Sleep(ms);
    // The host may wake the sleep early: sleep again for what is missing, and look without sleeping
    // once at most a millisecond is left, so that the delay never ends early.
    for (uint64_t now = GetMsTicks64(); now < target; now = GetMsTicks64())
    {
        uint64_t missing = target - now;
        if (missing > ms)
            missing = ms;
        if (missing > 1)
            ProcessWait::Sleep(static_cast<uint32_t>(missing));
        else
            ProcessWait::SafePoint();
    }
}

int64_t OSUtil::GetTime(uint32_t* subSecond, uint32_t* secondWord)
{
    CalendarClock& clock = calendarClock();
    int64_t seconds = 0;
    uint32_t sequence = 0;
    {
        MutexLock guard(clock.readings);
        seconds = calendarSeconds();
        if (clock.lastAnswered == seconds)
        {
            sequence = clock.subSecond;
            if (sequence < LAST_SUB_SECOND)
                ++sequence;
        }
        clock.lastAnswered = seconds;
        clock.subSecond = sequence;
    }
    if (subSecond != nullptr)
    {
        *subSecond = sequence;
        if (secondWord != nullptr)
            *secondWord = 0;
    }
    return seconds;
}

void OSUtil::SetTime(int64_t seconds)
{
    calendarClock().offset.store(seconds - Clock::RealtimeSeconds(), std::memory_order_relaxed);
}

std::string OSUtil::GetTimeString()
{
    char text[64];
    Clock::FormatAsctimeUtc(Clock::RealtimeSeconds(), text, sizeof(text));
    return text;
}

size_t OSUtil::FormatTime(char* buffer, size_t size, const char* format)
{
    return Clock::FormatUtc(calendarSeconds(), buffer, size, format);
}
