#include "SigTraceText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Lines made on one thread and ended on others are counted live until the last of them ends, however
// many threads made and ended them.
TEST(SigTraceTest, TheLiveCountFollowsLinesEndedOnOtherThreads)
{
    constexpr int LINES = 100;
    const int32_t before = SigTrace::getLiveCount();
    std::vector<SigTraceText*> lines;
    for (int line = 0; line < LINES; ++line)
        lines.push_back(new SigTraceText("live"));
    EXPECT_EQ(before + LINES, SigTrace::getLiveCount());
    for (int thread = 0; thread < 4; ++thread)
    {
        std::thread([&] {
            for (int line = 0; line < LINES / 4; ++line)
            {
                lines.back()->free();
                lines.pop_back();
            }
        }).join();
        EXPECT_EQ(before + LINES - (thread + 1) * LINES / 4, SigTrace::getLiveCount());
    }
}
