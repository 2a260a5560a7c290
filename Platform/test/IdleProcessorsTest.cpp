#include "IdleProcessors.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
