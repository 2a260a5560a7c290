#include "IdleProcessors.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <thread>

TEST(IdleProcessorsTest, TheLoadLineGivesTheProcessorsThatNoOtherRunnableThreadWants)
{
    const struct
    {
        const char* line;
        int processors;
        int ownSpinners;
        int idle;
    } cases[] = {
        {"0.50 0.40 0.30 3/601 1234\n", 15, 0, 12},
        {"0.50 0.40 0.30 3/601 1234\n", 15, 2, 14},
        // The own spinners are never counted below no runnable thread at all.
        {"0.50 0.40 0.30 3/601 1234\n", 15, 5, 15},
        {"38.00 30.00 20.00 40/900 1\n", 15, 0, 0},
        {"1.00 1.00 1.00 1/10 1\n", 1, 0, 0},
        // Lines it cannot read answer no idle processor, so that nobody spins on a guess.
        {"", 15, 0, 0},
        {"0.50 0.40 0.30", 15, 0, 0},
        {"0.50 0.40 0.30 x/601 1234", 15, 0, 0},
        {"0.50 0.40 0.30 3 1234", 15, 0, 0},
        {"0.50 0.40 0.30 -3/601 1234", 15, 0, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(each.idle, IdleProcessors::FromLoadLine(each.line, each.processors, each.ownSpinners));
    }
}

TEST(IdleProcessorsTest, TheHostsFigureLiesBetweenNoneAndEveryProcessor)
{
    const int idle = IdleProcessors::Count(0);
    EXPECT_GE(idle, 0);
    EXPECT_LE(idle, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(IdleProcessorsTest, AProgramBoundToOneProcessorHasNoneIdleBesideItsRunningThread)
{
    cpu_set_t before;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before))
        {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    // The next sample is taken by this call, bound to the one processor, which this thread itself runs on.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * IdleProcessors::SAMPLE_MS));
    const int idle = IdleProcessors::Count(0);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof before, &before));
    EXPECT_EQ(0, idle);
}
