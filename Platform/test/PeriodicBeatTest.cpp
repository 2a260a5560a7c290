#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Clock.h"
#include "PeriodicBeat.h"

namespace
{
constexpr uint64_t MS = 1000000ULL;
}  // namespace

// The beats answered always match the absolute schedule start + n x period: a waiter that comes late
// is told every beat it missed, and no beat is answered before it is due, so the count never drifts.
TEST(PeriodicBeatTest, AnsweredBeatsFollowTheAbsoluteSchedule)
{
    PeriodicBeat beat(4 * MS);
    ASSERT_TRUE(beat.IsValid());
    EXPECT_EQ(4 * MS, beat.GetPeriod());
    EXPECT_EQ(beat.DueTime(0) + 8 * MS, beat.DueTime(2));

    uint64_t total = 0;
    for (int i = 0; i < 5; ++i)
    {
        total += beat.Wait();
        EXPECT_LE(beat.DueTime(total), Clock::MonotonicCounter());
    }
    EXPECT_GE(total, 5u);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t before = Clock::MonotonicCounter();
    total += beat.Wait(0);
    const uint64_t after = Clock::MonotonicCounter();
    EXPECT_EQ(total, beat.GetBeatCount());
    EXPECT_LE(beat.DueTime(total), after);
    EXPECT_GT(beat.DueTime(total + 1), before);
}

TEST(PeriodicBeatTest, TimeOutAndWakeEndAWaitWithoutABeat)
{
    PeriodicBeat beat(60000 * MS);
    ASSERT_TRUE(beat.IsValid());
    EXPECT_EQ(0u, beat.Wait(0));
    const uint64_t start = Clock::MonotonicCounter();
    EXPECT_EQ(0u, beat.Wait(5 * MS));
    EXPECT_GE(Clock::MonotonicCounter() - start, 5 * MS);

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        beat.Wake();
    });
    EXPECT_EQ(0u, beat.Wait());
    waker.join();
    // A wake before the wait ends the next one.
    beat.Wake();
    EXPECT_EQ(0u, beat.Wait());
    EXPECT_EQ(0u, beat.GetBeatCount());
}

TEST(PeriodicBeatTest, ZeroPeriodIsInvalidAndNeverWaits)
{
    PeriodicBeat beat(0);
    EXPECT_FALSE(beat.IsValid());
    EXPECT_EQ(0u, beat.Wait());
}

// Quiet beats do not end a wait, and are answered with the beat that does; a wake ends the wait early
// with the beats due by then, and the wait after it ends at the next beat again.
TEST(PeriodicBeatTest, QuietBeatsPassUntilTheBeatAfterThemOrAWake)
{
    PeriodicBeat beat(4 * MS);
    ASSERT_TRUE(beat.IsValid());
    const uint64_t quiet = beat.Wait(-1, 5);
    EXPECT_GE(quiet, 6u);
    EXPECT_LE(beat.DueTime(quiet), Clock::MonotonicCounter());

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        beat.Wake();
    });
    // An hour of quiet beats, ended by the wake.
    const uint64_t woken = beat.Wait(-1, 900000);
    waker.join();
    const uint64_t total = quiet + woken;
    EXPECT_LT(total, 900000u);
    EXPECT_LE(beat.DueTime(total), Clock::MonotonicCounter());
    // The next wait ends at the next beat, not at the end of the hour.
    EXPECT_GE(beat.Wait(5000 * MS), 1u);
}
