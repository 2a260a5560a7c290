#include "DelaySensorChain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
DelaySensorChain::Stamp StampAt(int64_t ticks)
{
    RawDataTimeStamp stamp;
    stamp.SetTicks(ticks);
    return stamp;
}

int32_t Expected(double reference, double logarithm)
{
    return DelaySensorChain::valueOf(reference, logarithm);
}

TEST(DelaySensorChainTest, TheValueIsTheLogDropScaledRoundedHalfUpAndNeverNegative)
{
    const struct
    {
        double reference;
        double logarithm;
        int32_t value;
    } rows[] = {
        {2.0, 2.0, 0},
        {2.0, 1.0, 2097152},
        {1.0, 2.0, 0},
        {0.5, 0.5 - 0.5 / 2097152.0, 1},
        {0.5, 0.5 - 0.49 / 2097152.0, 0},
        {std::log10(40950.0), 0.0, static_cast<int32_t>(std::floor(std::log10(40950.0) * 2097152.0 + 0.5))},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, DelaySensorChain::valueOf(row.reference, row.logarithm)) << row.reference << " " << row.logarithm;
}

TEST(DelaySensorChainTest, TheFirstStampedSampleIsTheReference)
{
    const double initial = std::log10(10 * 4095.0);
    const struct
    {
        uint32_t sample;
        bool stamped;
        int32_t unfiltered;
    } steps[] = {
        // Without a stamp the reference stays that of the brightest sum.
        {1000, false, Expected(initial, 3.0)},
        // The first stamped sample becomes the reference: its own value is 0.
        {20000, true, 0},
        {2000, true, Expected(std::log10(20000.0), std::log10(2000.0))},
        // A brighter sample than the reference gives 0, never a negative value.
        {30000, true, 0},
        // A sample of 0 counts as log10 = 0.
        {0, true, Expected(std::log10(20000.0), 0.0)},
    };
    DelaySensorChain chain(10);
    int64_t tick = 0;
    for (const auto& step : steps)
    {
        const DelaySensorChain::Points points = chain.sample(step.sample, step.stamped ? StampAt(++tick) : std::nullopt);
        EXPECT_EQ(step.unfiltered, points.unfiltered) << step.sample;
    }
}

TEST(DelaySensorChainTest, TheFilteredValueIsZeroBeforeTheFirstOutputThenFollowsBothAveragesOfFive)
{
    DelaySensorChain chain(10);
    EXPECT_EQ(0, chain.filteredValue());
    const double reference = std::log10(19900.0);
    const double dark = std::log10(1990.0);
    for (int64_t sample = 1; sample <= 12; ++sample)
    {
        const DelaySensorChain::Points points = chain.sample(sample == 1 ? 19900 : 1990, StampAt(sample));
        ASSERT_TRUE(points.hasFiltered) << sample;
        EXPECT_EQ(points.filtered, chain.filteredValue());
        // The second stage sees the first stage's means from the sixth sample on and is full at the tenth.
        const double filteredLog = sample <= 5 ? 0.0 : sample < 10 ? dark * static_cast<double>(sample - 5) / 5 : dark;
        EXPECT_EQ(Expected(reference, filteredLog), points.filtered) << sample;
        // The stamp is that of the sample at the centre of both windows: four samples back.
        if (sample <= 4)
            EXPECT_FALSE(points.filteredStamp.has_value()) << sample;
        else
        {
            ASSERT_TRUE(points.filteredStamp.has_value()) << sample;
            EXPECT_EQ(sample - 4, points.filteredStamp->GetTicks());
        }
    }
}
} // namespace
