/*
 * Feeds YevFilter synthetic samples and checks the smoothed value, its time stamp and the raw-data
 * decimation for the peak widths -1 to 7. Each sample is fed first and read with output()
 * afterwards; stamps are plain sample numbers, so a delay can be read off as a difference.
 */
#include "YevFilter.h"

#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
YevFilter::Stamp StampAt(int64_t ticks)
{
    RawDataTimeStamp stamp;
    stamp.SetTicks(ticks);
    return stamp;
}

TEST(YevFilterTest, ConstantInputFillsTheFourWindowsOfPeakWidthZero)
{
    YevFilter filter;
    const double c = 10;
    for (int sample = 1; sample <= 20; ++sample)
    {
        filter.feed(c, std::nullopt);
        double value = -1;
        YevFilter::Stamp stamp;
        ASSERT_TRUE(filter.output(value, stamp));
        // The windows of 2, 3, 4 and 5 samples fill one after the other: the first three take 2 +
        // 3 + 4 = 9 samples, then each sample adds a fifth of c, so sample 10 gives 2, sample 13
        // gives 8 and sample 14 the full 10.
        const double expected = sample <= 9 ? 0 : sample <= 13 ? c * (sample - 9) / 5 : c;
        EXPECT_DOUBLE_EQ(expected, value) << sample;
    }
}

TEST(YevFilterTest, PeakWidthSelectsTheStageTheStampDelayAndTheRawDecimation)
{
    const struct
    {
        int8_t width;
        uint8_t decimation;
        int64_t stampDelay;
    } rows[] = {{-1, 1, 1}, {0, 1, 5}, {1, 1, 14}, {2, 2, 35}, {3, 4, 76}, {4, 8, 157}, {5, 16, 318}, {6, 32, 639}, {7, 64, 1280}};
    for (const auto& row : rows)
    {
        YevFilter filter;
        filter.setPeakWidth(row.width);
        EXPECT_EQ(row.width, filter.peakWidth());
        EXPECT_EQ(row.decimation, filter.rawDecimation());
        int rawOutputs = 0;
        // 130 samples beyond the delay cover two periods of the largest decimation, 64; width 7
        // runs 1410 samples and gives 22 raw outputs.
        const int64_t samples = row.stampDelay + 130;
        for (int64_t sample = 1; sample <= samples; ++sample)
        {
            filter.feed(1.0, StampAt(sample));
            double value = 0;
            YevFilter::Stamp stamp;
            ASSERT_TRUE(filter.output(value, stamp));
            if (sample <= row.stampDelay)
                EXPECT_FALSE(stamp.has_value()) << int(row.width) << " " << sample;
            else
            {
                ASSERT_TRUE(stamp.has_value()) << int(row.width) << " " << sample;
                EXPECT_EQ(sample - row.stampDelay, stamp->GetTicks()) << int(row.width);
            }
            // Called after the stamp checks because it is handed the same two variables.
            const bool raw = filter.rawOutput(value, stamp);
            EXPECT_EQ(sample % row.decimation == 0, raw) << int(row.width) << " " << sample;
            rawOutputs += raw ? 1 : 0;
        }
        EXPECT_EQ(samples / row.decimation, rawOutputs) << int(row.width);
    }
}

TEST(YevFilterTest, ANewPeakWidthTakesEffectAtTheNextSampleAndKeepsTheChain)
{
    YevFilter filter;
    filter.setPeakWidth(5);
    for (int sample = 1; sample <= 100; ++sample)
        filter.feed(4.0, StampAt(sample));
    filter.setPeakWidth(2);
    EXPECT_EQ(2, filter.rawDecimation());
    double value = 0;
    YevFilter::Stamp stamp;
    filter.feed(4.0, StampAt(101));
    ASSERT_TRUE(filter.output(value, stamp));
    // Stage 7 (length 23) had its window full since sample 2 + 3 + 4 + 5 + 9 + 11 + 21 + 23 = 78.
    EXPECT_DOUBLE_EQ(4.0, value);
    ASSERT_TRUE(stamp.has_value());
    // The delay of width 5, 318 samples, would leave no stamp yet at sample 101.
    EXPECT_EQ(101 - 35, stamp->GetTicks());
}

TEST(YevFilterTest, APeakWidthOutsideItsRangeIsAPanicAndChangesNothing)
{
    PanicRecorder panics;
    YevFilter filter;
    filter.setPeakWidth(3);
    // -2 and 8 lie just outside the range at either end.
    filter.setPeakWidth(-2);
    filter.setPeakWidth(8);
    EXPECT_EQ((std::vector<std::string>{"peakwidth not allowed", "peakwidth not allowed"}), panics.Texts());
    EXPECT_EQ(3, filter.peakWidth());
    EXPECT_EQ(4, filter.rawDecimation());
}
} // namespace
