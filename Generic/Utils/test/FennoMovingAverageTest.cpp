#include "FennoMovingAverage.h"

#include <gtest/gtest.h>

TEST(FennoMovingAverageTest, DividesByTheFullLengthAndForgetsTheOldest)
{
    FennoMovingAverage average(4);
    EXPECT_EQ(average.average(), 0);
    struct Step
    {
        double value;
        double expected;
    };
    for (const Step& step : {Step{4, 1}, Step{4, 2}, Step{8, 4}, Step{4, 5}, Step{0, 4}, Step{0, 3}})
    {
        average.add(step.value);
        EXPECT_DOUBLE_EQ(average.average(), step.expected);
    }
    FennoMovingAverage single(0);
    single.add(3);
    single.add(5);
    EXPECT_EQ(single.average(), 5);
}

TEST(FennoMovingAverageTest, AFilledAverageStartsFromTheFillValue)
{
    FennoMovingAverage average(10);
    average.fill(0.5);
    EXPECT_DOUBLE_EQ(0.5, average.average());
    average.add(1.5);
    EXPECT_DOUBLE_EQ(0.6, average.average());
}
