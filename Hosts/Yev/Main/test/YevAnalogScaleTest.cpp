/*
 * Runs the functions of YevAnalogScale over tables of cases: the counts per unit for a range, the
 * 32-bit point for a value at such a scale, and the output state for a mode.
 */
#include "YevAnalogScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The scale is 1000000000 divided by the larger magnitude, so -5 to 2 gives 1000000000 / 5 =
// 200000000. A magnitude below 1 counts as 1, which also keeps the range 0 to 0 from dividing by
// zero.
TEST(YevAnalogScaleTest, TheCountsPerUnitFollowTheLargerMagnitudeOfTheRange)
{
    const struct
    {
        double low;
        double high;
        int32_t counts;
    } cases[] = {
        {0.0, 1.0, 1000000000}, {0.0, 0.5, 1000000000}, {-5.0, 2.0, 200000000}, {-1.0, 3.0, 333333333},
        {0.0, 3.0, 333333333},  {-1000000.0, 0.0, 1000}, {0.0, 0.0, 1000000000},
    };
    for (const auto& c : cases)
    {
        const Rational counts = YevAnalogScale::countsPerUnit(c.low, c.high);
        EXPECT_EQ(c.counts, counts.Numerator()) << c.low << " to " << c.high;
        // The scale must be whole: a magnitude of 3 gives 333333333, without the remaining third.
        EXPECT_EQ(1u, counts.Denominator());
    }
}

// A point is the rounded product; one that leaves the 32-bit range is held at its end.
TEST(YevAnalogScaleTest, APointIsRoundedAndHeldWithinThe32BitRange)
{
    constexpr int32_t LOWEST = std::numeric_limits<int32_t>::min();
    constexpr int32_t HIGHEST = std::numeric_limits<int32_t>::max();
    // 200000000 x 12 is 2400000000, above 2147483647, so HIGHEST is expected. The limit has to
    // apply before the conversion to an integer, which is undefined for a double as large as
    // 1e300.
    const struct
    {
        double counts;
        double value;
        int32_t point;
    } cases[] = {
        {1e9, 0.5, 500000000},      {1e9, -0.25, -250000000}, {1e9, 0.0000000004, 0}, {1e9, 0.0000000005, 1},
        {1e9, -0.0000000006, -1},   {1e9, 2.5, HIGHEST},      {1e9, -3.0, LOWEST},    {200000000, -5.0, -1000000000},
        {200000000, 12.0, HIGHEST}, {1e9, 1e300, HIGHEST},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.point, YevAnalogScale::point(c.counts, c.value)) << c.counts << " x " << c.value;
}

// Mode 1 sets the output outside peaks, mode 2 during a peak.
TEST(YevAnalogScaleTest, ModeOneSetsTheOutputOutsidePeaksAndModeTwoDuringThem)
{
    const struct
    {
        int32_t mode;
        bool inPeak;
        bool set;
    } cases[] = {{1, false, true}, {1, true, false}, {2, false, false}, {2, true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.set, YevAnalogScale::outputSet(c.mode, c.inPeak)) << c.mode << (c.inPeak ? " in" : " outside");
}
}  // namespace
