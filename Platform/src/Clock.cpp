#include "Clock.h"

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
