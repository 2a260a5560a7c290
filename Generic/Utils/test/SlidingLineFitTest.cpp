#include "SlidingLineFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Line
{
    bool valid;
    double slope;
    double intercept;
    double rms;
};

Line Fit(SlidingLineFit& line)
{
    Line result{};
    double rms = 0;
    result.valid = line.fit(result.slope, result.intercept);
    EXPECT_EQ(result.valid, line.rms(rms));
    result.rms = rms;
    return result;
}

TEST(SlidingLineFitTest, TheLineFollowsTheWindowOnceItIsFull)
{
    SlidingLineFit line(4);
    const struct
    {
        double sample;
        Line line;
    } steps[] = {
        {1, {false, 0, 0, 0}},
        {2, {false, 0, 0, 0}},
        {3, {false, 0, 0, 0}},
        {4, {true, 1, 1, 0}},
        {5, {true, 1, 2, 0}},
        {0, {true, -0.8, 4.2, 0}},
    };
    for (const auto& step : steps)
    {
        line.add(step.sample);
        const Line fitted = Fit(line);
        EXPECT_EQ(step.line.valid, fitted.valid) << step.sample;
        EXPECT_NEAR(step.line.slope, fitted.slope, 1e-9) << step.sample;
        EXPECT_NEAR(step.line.intercept, fitted.intercept, 1e-9) << step.sample;
    }
    line.reset();
    EXPECT_FALSE(Fit(line).valid);
}

TEST(SlidingLineFitTest, TheRmsIsThatOfTheResidualsOfTheWindowsLine)
{
    SlidingLineFit line(3);
    for (const double sample : {0.0, 1.0, 0.0})
        line.add(sample);
    const Line fitted = Fit(line);
    ASSERT_TRUE(fitted.valid);
    EXPECT_NEAR(0.0, fitted.slope, 1e-12);
    EXPECT_NEAR(1.0 / 3, fitted.intercept, 1e-12);
    EXPECT_NEAR(std::sqrt(6.0 / 27), fitted.rms, 1e-12);
}

TEST(SlidingLineFitTest, AWindowOfFewerThanTwoSamplesNeverFits)
{
    for (const uint32_t window : {0u, 1u})
    {
        SlidingLineFit line(window);
        for (const double sample : {1.0, 2.0, 3.0})
            line.add(sample);
        EXPECT_FALSE(Fit(line).valid) << window;
    }
    SlidingLineFit resized(1);
    resized.setWindow(2);
    resized.add(1);
    resized.add(3);
    const Line fitted = Fit(resized);
    EXPECT_TRUE(fitted.valid);
    EXPECT_NEAR(2, fitted.slope, 1e-12);
}
}  // namespace
