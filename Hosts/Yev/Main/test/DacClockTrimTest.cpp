#include "DacClockTrim.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The held level follows every rise at once and falls by one step per 10 lower reports; a report
// counts repeat + 1 times.
TEST(DacClockTrimTest, TheHeldLevelRisesAtOnceAndFallsOneStepPerTenLowReports)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<uint16_t, uint8_t>> reports;
        uint16_t held;
    } cases[] = {
        {"the first report", {{100, 0}}, 100},
        {"one below is held", {{100, 0}, {99, 0}}, 99},
        {"two below: nine low reports keep it", {{100, 0}, {100, 0}, {98, 0}, {98, 7}}, 100},
        {"and the tenth lowers it by one", {{100, 0}, {100, 0}, {98, 0}, {98, 8}}, 99},
        {"a rise is taken at once", {{100, 0}, {50, 5}, {120, 0}}, 120},
        {"a level of 0 is held from 0", {{0, 0}, {7, 0}}, 7},
        {"twenty low reports take two steps", {{100, 0}, {10, 19}}, 98},
    };
    for (const auto& c : cases)
    {
        DacClockTrim trim;
        for (const auto& [level, repeat] : c.reports)
            EXPECT_FALSE(trim.addReport(level, repeat));
        EXPECT_EQ(c.held, trim.getHeldLevel()) << c.what;
    }
}

// The clock 50000000 / (divider + 500000) samples a second, corrected by a tenth of the slope.
TEST(DacClockTrimTest, TheDividerFollowsTheSlopeWithinItsRange)
{
    const struct
    {
        int16_t divider;
        double slope;
        int16_t next;
    } cases[] = {
        {0, 0.0, 0},     {0, 0.01, -5},    {0, -0.01, 5},  {100, 0.0, 100}, {0, 1.0, -500},
        {0, -1.0, 501},  {500, 0.001, 499}, {0, 3.0, -1024}, {0, -3.0, 1023}, {-1024, 0.0, -1024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.next, DacClockTrim::nextDivider(c.divider, c.slope)) << c.divider << ", " << c.slope;
}

// A rising level means the DAC consumes too slowly: after 10000 values the clock is made faster, and the
// fit starts again.
TEST(DacClockTrimTest, AFullWindowGivesANewDividerAndStartsAgain)
{
    DacClockTrim trim;
    int reports = 0;
    bool trimmed = false;
    for (uint32_t i = 0; i < DacClockTrim::WINDOW && !trimmed; ++i, ++reports)
        trimmed = trim.addReport(static_cast<uint16_t>(1000 + i / 100), 0);
    EXPECT_TRUE(trimmed);
    EXPECT_EQ(int(DacClockTrim::WINDOW), reports);
    EXPECT_EQ(DacClockTrim::nextDivider(0, 0.01), trim.getDivider());
    EXPECT_FALSE(trim.addReport(1100, 0));
    trim.restart();
    EXPECT_EQ(0, trim.getDivider());
}
}  // namespace
