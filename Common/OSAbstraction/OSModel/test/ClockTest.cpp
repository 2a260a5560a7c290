#include "OSUtil.h"
#include "OSUtilClock.h"

#include "Clock.h"
#include "FunctionProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Three reads of the calendar clock that fall into one second, with their sub-second counters.
bool readsWithinOneSecond(uint32_t (&counters)[3])
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        int64_t seconds[3];
        for (int i = 0; i < 3; ++i)
            seconds[i] = OSUtil::GetTime(&counters[i]);
        if (seconds[0] == seconds[2])
            return true;
    }
    return false;
}

// Sets the calendar clock back to the host zone's time when it goes, as it was before main.
struct CalendarClockRestorer
{
    ~CalendarClockRestorer()
    {
        const int64_t zone = Clock::HostZoneOffsetSeconds();
        for (;;)
        {
            int64_t host = Clock::RealtimeSeconds();
            OSUtil::SetTime(host + zone);
            if (Clock::RealtimeSeconds() == host)
                return;
        }
    }
};
} // namespace

// The tests that set the calendar clock set it back afterwards.
TEST(ClockTest, CalendarClockStartsAtTheHostZoneTime)
{
    int64_t difference = OSUtil::GetTime() - Clock::RealtimeSeconds();
    int64_t offset = Clock::HostZoneOffsetSeconds();
    EXPECT_GE(difference, offset - 1);
    EXPECT_LE(difference, offset);
}

TEST(ClockTest, MillisecondClockAndMicroseconds)
{
    for (int i = 0; i < 1000; ++i)
    {
        uint32_t microseconds = 1000;
        uint32_t ms = OSUtil::GetMsTicks(&microseconds);
        EXPECT_LT(microseconds, 1000u);
        uint64_t ms64 = OSUtil::GetMsTicks64(&microseconds);
        EXPECT_LT(microseconds, 1000u);
        const uint32_t after = OSUtil::GetMsTicks();
        // The 32-bit clock is the low word of the 64-bit one: read between the two 32-bit readings, it
        // lies between them, however long the thread was held up between the reads.
        EXPECT_LE(static_cast<uint32_t>(static_cast<uint32_t>(ms64) - ms), static_cast<uint32_t>(after - ms));
    }
}

TEST(ClockTest, DelayNeverEndsEarly)
{
    OSUtil::Delay(0);
    for (uint32_t ms : {1u, 2u, 5u, 10u, 25u})
    {
        uint64_t start = OSUtil::GetMsTicks64();
        OSUtil::Delay(ms);
        uint64_t waited = OSUtil::GetMsTicks64() - start;
        EXPECT_GE(waited, ms);
        EXPECT_LT(waited, ms + 50u);
    }
}

TEST(ClockTest, DelayZeroReturnsAtOnce)
{
    uint64_t start = Clock::MonotonicCounter();
    for (int i = 0; i < 1000; ++i)
        OSUtil::Delay(0);
    EXPECT_LT(Clock::MonotonicCounter() - start, Clock::COUNTER_FREQUENCY / 100);
}

TEST(ClockTest, SubSecondCounterNumbersReadsWithinASecond)
{
    uint32_t counters[3];
    ASSERT_TRUE(readsWithinOneSecond(counters));
    EXPECT_EQ(counters[1], counters[0] + 1);
    EXPECT_EQ(counters[2], counters[0] + 2);

    // The first read in the next second starts again at 0.
    const int64_t now = OSUtil::GetTime();
    uint32_t counter = 999;
    int64_t later = now;
    while (later == now)
        later = OSUtil::GetTime(&counter);
    EXPECT_EQ(now + 1, later);
    EXPECT_EQ(0u, counter);
}

TEST(ClockTest, SubSecondCounterStopsAt999)
{
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        uint32_t counter = 0;
        int64_t first = OSUtil::GetTime(&counter);
        int64_t last = first;
        for (int i = 0; i < 1100; ++i)
            last = OSUtil::GetTime(&counter);
        if (last != first)
            continue;
        EXPECT_EQ(999u, counter);
        return;
    }
    FAIL() << "no second held 1100 reads";
}

TEST(ClockTest, OutValuesAreWrittenAsAsked)
{
    uint32_t subSecond = 12345;
    uint32_t secondWord = 12345;
    OSUtil::GetTime(nullptr, &secondWord);
    EXPECT_EQ(12345u, secondWord);
    OSUtil::GetTime(&subSecond, &secondWord);
    EXPECT_LE(subSecond, 999u);
    EXPECT_EQ(0u, secondWord);
}

TEST(ClockTest, SetTimeMovesOnlyTheFirmwareClock)
{
    const struct
    {
        int64_t seconds;
        const char* formatted;
    } cases[] = {
        {1798709643, "2026-12-31 09:34:0"},
        {0, "1970-01-01 00:00:0"},
        {951782400, "2000-02-29 00:00:0"},
    };
    CalendarClockRestorer restorer;
    for (const auto& c : cases)
    {
        int64_t host = Clock::RealtimeSeconds();
        OSUtil::SetTime(c.seconds);
        int64_t now = OSUtil::GetTime();
        EXPECT_GE(now, c.seconds);
        EXPECT_LE(now, c.seconds + 1);
        EXPECT_GE(Clock::RealtimeSeconds(), host);
        EXPECT_LE(Clock::RealtimeSeconds(), host + 1);
        char buffer[32];
        EXPECT_EQ(19u, OSUtil::FormatTime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S"));
        EXPECT_EQ(0, std::string(buffer).rfind(c.formatted, 0)) << buffer;
    }
    char small[4];
    EXPECT_EQ(0u, OSUtil::FormatTime(small, sizeof(small), "%Y-%m-%d"));
}

TEST(ClockTest, TimeStringIsTheHostsUtcTime)
{
    // The firmware's offset does not enter the text.
    CalendarClockRestorer restorer;
    OSUtil::SetTime(0);
    char before[64];
    char after[64];
    Clock::FormatAsctimeUtc(Clock::RealtimeSeconds(), before, sizeof(before));
    std::string text = OSUtil::GetTimeString();
    Clock::FormatAsctimeUtc(Clock::RealtimeSeconds(), after, sizeof(after));
    EXPECT_TRUE(text == before || text == after) << text;
    EXPECT_EQ(24u, text.size());
}

TEST(ClockTest, KillEndsADelay)
{
    std::atomic<bool> delaying{false};
    std::atomic<bool> delayEnded{false};
    FunctionProcess sleeper("ClockSleeper", [&] {
        delaying = true;
        OSUtil::Delay(600000);
        delayEnded = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return delaying.load(); }));
    uint64_t start = OSUtil::GetMsTicks64();
    EXPECT_TRUE(OSUtil::KillProcess(sleeper.Pid(), 5000));
    EXPECT_LT(OSUtil::GetMsTicks64() - start, 5000u);
    EXPECT_FALSE(delayEnded);
}

// Reads of one second from several threads never share a sub-second number: the count is one for all.
TEST(ClockTest, ReadsOfOneSecondFromSeveralThreadsGetDistinctSubSecondNumbers)
{
    constexpr int THREADS = 4;
    constexpr int READS = 60;
    std::vector<std::pair<int64_t, uint32_t>> readings[THREADS];
    std::vector<std::thread> readers;
    for (auto& mine : readings)
        readers.emplace_back([&mine] {
            for (int read = 0; read < READS; ++read)
            {
                uint32_t subSecond = 0;
                const int64_t seconds = OSUtil::GetTime(&subSecond);
                mine.emplace_back(seconds, subSecond);
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    std::set<std::pair<int64_t, uint32_t>> distinct;
    size_t all = 0;
    for (const auto& mine : readings)
    {
        for (size_t index = 1; index < mine.size(); ++index)
            EXPECT_LT(mine[index - 1], mine[index]) << "one thread's reads come in order";
        distinct.insert(mine.begin(), mine.end());
        all += mine.size();
    }
    EXPECT_EQ(all, distinct.size());
}
