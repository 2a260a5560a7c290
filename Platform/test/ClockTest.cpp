#include "Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stop_token>
#include <string>
#include <thread>

TEST(ClockTest, MonotonicCounterNeverGoesBack)
{
    uint64_t previous = Clock::MonotonicCounter();
    for (int i = 0; i < 10000; ++i)
    {
        uint64_t now = Clock::MonotonicCounter();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(ClockTest, DeadlinesCountDownInWholeMilliseconds)
{
    const uint64_t perMs = Clock::COUNTER_FREQUENCY / 1000;
    const uint64_t deadline = Clock::DeadlineAfterMs(1000);
    const uint32_t left = Clock::MsUntil(deadline);
    EXPECT_LE(left, 1000u);
    EXPECT_GE(left, 900u);
    EXPECT_EQ(0u, Clock::MsUntil(Clock::MonotonicCounter() - perMs));
    EXPECT_EQ(0u, Clock::MsUntil(0));
    // A part of a millisecond still to go counts as one.
    EXPECT_GE(Clock::MsUntil(Clock::MonotonicCounter() + perMs / 2), 1u);
}

TEST(ClockTest, SleepLastsItsTimeUnlessStopped)
{
    const uint64_t start = Clock::MonotonicCounter();
    EXPECT_FALSE(Clock::Sleep(20));
    EXPECT_GE(Clock::MonotonicCounter() - start, 20 * Clock::COUNTER_FREQUENCY / 1000);
    EXPECT_FALSE(Clock::Sleep(0));

    std::stop_source stop;
    std::thread stopper([&] { stop.request_stop(); });
    // Stopped long before the hour is over; a source stopped before the sleep ends it at once.
    EXPECT_TRUE(Clock::Sleep(3600000, stop.get_token()));
    stopper.join();
    EXPECT_TRUE(Clock::Sleep(3600000, stop.get_token()));
}

TEST(ClockTest, RealtimeSecondsFollowTheCalendar)
{
    int64_t before = static_cast<int64_t>(time(nullptr));
    int64_t seconds = Clock::RealtimeSeconds();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, before + 1);
}

TEST(ClockTest, AsctimeFormOfUtc)
{
    const struct
    {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "Thu Jan  1 00:00:00 1970"},
        {1798709643, "Thu Dec 31 09:34:03 2026"},
        {951782400 + 86400 * 4, "Sat Mar  4 00:00:00 2000"},
    };
    for (const auto& c : cases)
    {
        char buffer[64];
        Clock::FormatAsctimeUtc(c.seconds, buffer, sizeof(buffer));
        EXPECT_STREQ(c.text, buffer) << c.seconds;
    }
    char small[8];
    Clock::FormatAsctimeUtc(0, small, sizeof(small));
    EXPECT_STREQ("Thu Jan", small);
}

TEST(ClockTest, FormatUtcAnswersTheLength)
{
    char buffer[64];
    EXPECT_EQ(19u, Clock::FormatUtc(1798709643, buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S"));
    EXPECT_STREQ("2026-12-31 09:34:03", buffer);
    char small[5];
    EXPECT_EQ(0u, Clock::FormatUtc(1798709643, small, sizeof(small), "%Y-%m-%d"));
    EXPECT_EQ(0u, Clock::FormatUtc(0, buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(0u, Clock::FormatUtc(0, nullptr, 0, "%Y"));
}

TEST(ClockTest, HostZoneOffsetCountsDaylightRules)
{
    const char* saved = getenv("TZ");
    std::string savedZone = saved != nullptr ? saved : "";
    const struct
    {
        const char* zone;
        int32_t offset;
    } cases[] = {
        {"UTC0", 0},
        {"EST5", -18000},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7200},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 39600},
    };
    for (const auto& c : cases)
    {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(c.offset, Clock::HostZoneOffsetSeconds()) << c.zone;
    }
    if (saved != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
