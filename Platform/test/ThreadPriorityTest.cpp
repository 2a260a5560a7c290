/*
 * Checks that the five priority levels map onto nice values, a higher priority giving a lower
 * value, and that an unknown thread yields false.
 */
#include <gtest/gtest.h>

#include "ThreadPriority.h"

TEST(ThreadPriorityTest, LevelsMapOntoNiceValues)
{
    struct Case
    {
        ThreadPriority priority;
        int nice;
    };
    const Case cases[] = {{ThreadPriority::Highest, -2},
                          {ThreadPriority::AboveNormal, -1},
                          {ThreadPriority::Normal, 0},
                          {ThreadPriority::BelowNormal, 1},
                          {ThreadPriority::Lowest, 2}};
    for (const Case& each : cases)
        EXPECT_EQ(ThreadPriorityToNice(each.priority), each.nice);
}

TEST(ThreadPriorityTest, AnUnknownThreadIsRefusedQuietly)
{
    // Far above Linux's largest thread id, 4194304, so no thread can have it.
    EXPECT_FALSE(ApplyThreadPriority(0x7FFFFFF0, ThreadPriority::Normal));
}
