#include "Clock.h"

#include "WaitWord.h"

#include <cstdio>
#include <ctime>

namespace
{
bool breakDownUtc(int64_t seconds, struct tm& broken)
{
    time_t value = static_cast<time_t>(seconds);
    return gmtime_r(&value, &broken) != nullptr;
}
} // namespace

uint64_t Clock::MonotonicCounter()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * COUNTER_FREQUENCY + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t Clock::DeadlineAfterMs(uint32_t ms)
{
    return MonotonicCounter() + static_cast<uint64_t>(ms) * (COUNTER_FREQUENCY / 1000);
}

uint32_t Clock::MsUntil(uint64_t deadline)
{
    const uint64_t now = MonotonicCounter();
    if (now >= deadline)
        return 0;
    const uint64_t perMs = COUNTER_FREQUENCY / 1000;
    const uint64_t left = (deadline - now + perMs - 1) / perMs;
    return left > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
}

bool Clock::Sleep(uint32_t ms, std::stop_token stop)
{
    // One timed wait on a word that nothing but the stop token's callback bumps: no lock to take again on
    // waking, nothing to allocate. The loop covers wake-ups before the deadline.
    WaitWord stopped;
    const uint32_t seen = stopped.Value();
    const std::stop_callback wake(stop, [&stopped] { stopped.Bump(); });
    const uint64_t deadline = DeadlineAfterMs(ms);
    while (ms > 0 && !stop.stop_requested() && MonotonicCounter() < deadline)
        stopped.WaitUntil(seen, deadline);
    return stop.stop_requested();
}

int64_t Clock::RealtimeSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec);
}

int32_t Clock::HostZoneOffsetSeconds()
{
    // The zone's offsets at noon UTC of mid-January and mid-July of this year: the smaller one is the
    // standard offset, and the zone has daylight-saving rules when either date is marked as such. The
    // dates are made with timegm, which reads no zone, and broken down with localtime_r only, so that
    // nothing here sets the runtime's zone globals beyond the runtime's own first set-up.
    time_t now = time(nullptr);
    struct tm broken;
    if (gmtime_r(&now, &broken) == nullptr)
        return 0;
    long offsets[2];
    bool daylight = false;
    for (int probe = 0; probe < 2; ++probe)
    {
        struct tm date = {};
        date.tm_year = broken.tm_year;
        date.tm_mon = probe == 0 ? 0 : 6;
        date.tm_mday = 15;
        date.tm_hour = 12;
        time_t at = timegm(&date);
        struct tm local;
        if (at == static_cast<time_t>(-1) || localtime_r(&at, &local) == nullptr)
            return 0;
        offsets[probe] = local.tm_gmtoff;
        daylight = daylight || local.tm_isdst > 0;
    }
    long standard = offsets[0] < offsets[1] ? offsets[0] : offsets[1];
    daylight = daylight || offsets[0] != offsets[1];
    return static_cast<int32_t>(standard + (daylight ? 3600 : 0));
}

void Clock::FormatAsctimeUtc(int64_t seconds, char* buffer, size_t size)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (size == 0)
        return;
    buffer[0] = '\0';
    struct tm broken;
    if (!breakDownUtc(seconds, broken))
        return;
    snprintf(buffer, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[broken.tm_wday], months[broken.tm_mon],
             broken.tm_mday, broken.tm_hour, broken.tm_min, broken.tm_sec, 1900 + broken.tm_year);
}

size_t Clock::FormatUtc(int64_t seconds, char* buffer, size_t size, const char* format)
{
    struct tm broken;
    if (buffer == nullptr || size == 0 || format == nullptr || !breakDownUtc(seconds, broken))
        return 0;
    return strftime(buffer, size, format, &broken);
}
