#include "MovingAverageCascade.h"
#include "MovingAverageStage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
MovingAverageCascade::Stamp StampAt(int64_t ticks)
{
    RawDataTimeStamp stamp;
    stamp.SetTicks(ticks);
    return stamp;
}

TEST(MovingAverageCascadeTest, StampDelayIsHalfTheLengthWithEvenLengthsRoundedByTheFlag)
{
    const struct
    {
        uint32_t length;
        bool roundDown;
        uint32_t delay;
    } rows[] = {{1, true, 0}, {2, true, 0}, {2, false, 1}, {4, false, 2}, {4, true, 1}, {5, true, 2}, {5, false, 2}, {643, true, 321}};
    for (const auto& row : rows)
        EXPECT_EQ(row.delay, MovingAverageStage(row.length, 1, row.roundDown).stampDelay()) << row.length << " " << row.roundDown;
}

TEST(MovingAverageCascadeTest, EachStageAveragesThePassedMeansOfTheOneBefore)
{
    // Two channels; the second stage sees its first sample once the first window is full.
    MovingAverageCascade cascade({2, 3}, 2);
    const struct
    {
        double sample;
        double first;
        double second;
    } steps[] = {{4, 2, 0}, {8, 6, 0}, {2, 5, 5.0 / 3}, {6, 4, 3}, {0, 3, 4}, {0, 0, 7.0 / 3}};
    std::vector<double> means;
    MovingAverageCascade::Stamp stamp;
    for (const auto& step : steps)
    {
        cascade.push({step.sample, -step.sample}, std::nullopt);
        ASSERT_TRUE(cascade.hasOutput(0));
        ASSERT_TRUE(cascade.hasOutput(1));
        EXPECT_FALSE(cascade.hasOutput(2));
        cascade.getOutput(0, means, stamp);
        EXPECT_DOUBLE_EQ(step.first, means[0]) << step.sample;
        EXPECT_DOUBLE_EQ(-step.first, means[1]) << step.sample;
        cascade.getOutput(1, means, stamp);
        EXPECT_DOUBLE_EQ(step.second, means[0]) << step.sample;
        EXPECT_DOUBLE_EQ(-step.second, means[1]) << step.sample;
    }
}

TEST(MovingAverageCascadeTest, OutputStampsCarryTheInputStampDelayedThroughEveryStage)
{
    // The last stage of even length rounds its delay up, the one before it down.
    MovingAverageCascade cascade({2, 3, 4, 5}, 1);
    const uint32_t delays[] = {0, 1, 3, 5};
    std::vector<double> means;
    for (int64_t sample = 1; sample <= 12; ++sample)
    {
        cascade.push({1.0}, StampAt(sample));
        for (uint32_t stage = 0; stage < 4; ++stage)
        {
            MovingAverageCascade::Stamp stamp;
            cascade.getOutput(stage, means, stamp);
            if (sample <= delays[stage])
                EXPECT_FALSE(stamp.has_value()) << sample << " " << stage;
            else
            {
                ASSERT_TRUE(stamp.has_value()) << sample << " " << stage;
                EXPECT_EQ(sample - delays[stage], stamp->GetTicks()) << stage;
            }
        }
    }
}
} // namespace
