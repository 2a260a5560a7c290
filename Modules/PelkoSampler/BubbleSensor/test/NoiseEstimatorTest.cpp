#include "NoiseEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <numeric>

namespace
{
// The RMS of the values, summed directly: the mean, then the mean of the squared differences.
double DirectRMS(const std::deque<double>& values)
{
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double squares = 0;
    for (const double value : values)
        squares += (value - mean) * (value - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

// A pseudo-random byte for sample i.
uint32_t Noise(uint32_t i)
{
    return ((i * 1103515245u + 12345u) >> 16) & 0xFF;
}

// The running sums give the RMS of the direct sum over the last WL values (zeros before the first WL
// samples), sample after sample, for every window length a head takes. The direct sum rounds each of its
// WL terms and additions, so its relative error stays below (WL + 3) x 2^-53, about 1.1e-13 for the
// longest window; the running form is exact up to its last three roundings: 1e-12 of the RMS bounds
// the difference with a margin. A window of equal values has an RMS of exactly 0 in both.
TEST(NoiseEstimatorTest, TheRunningRMSIsTheDirectRMSOfTheLastWindow)
{
    const struct
    {
        const char* name;
        int WL;
        std::function<uint32_t(uint32_t)> value;
    } cases[] = {
        {"noise on a level", 10, [](uint32_t i) { return 500 + Noise(i); }},
        {"a full-scale square wave", 7, [](uint32_t i) { return (i / 3) % 2 == 0 ? 65535u : 0u; }},
        {"a constant", 50, [](uint32_t) { return 30000u; }},
        {"a spike that leaves the window", 100, [](uint32_t i) { return i == 20 ? 60000u : 1000u; }},
        {"noise at the top of the 32 bits", NoiseEstimatorParams::MAX_LENGTH,
         [](uint32_t i) { return 0xFFFFFFFFu - Noise(i); }},
        {"a window of one", 1, [](uint32_t i) { return Noise(i); }},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        NoiseEstimator estimator(NoiseEstimatorParams{each.WL, 200, 200, 0.05});
        std::deque<double> window(static_cast<size_t>(each.WL), 0.0);
        const auto samples = static_cast<uint32_t>(3 * each.WL + 50);
        for (uint32_t i = 0; i < samples; ++i)
        {
            const uint32_t value = each.value(i);
            estimator.addSample(value);
            window.pop_front();
            window.push_back(value);
            const double direct = DirectRMS(window);
            ASSERT_NEAR(estimator.getRMS(), direct, 1e-12 * direct) << "sample " << i;
        }
    }
}

TEST(NoiseEstimatorTest, LengthsAboveWhatAHeadKeepsAreOutOfBoundsAndClamped)
{
    const struct
    {
        NoiseEstimatorParams params;
        bool withinMaxLength;
        const char* normalised;
    } cases[] = {
        {{10, 200, 200, 0.05}, true, "WL=10,AWL=200,AWDL=200,IIRC=0.05"},
        {{0, -1, 0, 0.9}, true, "WL=1,AWL=1,AWDL=1,IIRC=0.5"},
        {{1000, 1000, 1000, 0.001}, true, "WL=1000,AWL=1000,AWDL=1000,IIRC=0.005"},
        {{1001, 200, 200, 0.05}, false, "WL=1000,AWL=200,AWDL=200,IIRC=0.05"},
        {{10, 200, 2147483647, 0.05}, false, "WL=10,AWL=200,AWDL=1000,IIRC=0.05"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.params.toString());
        EXPECT_EQ(each.withinMaxLength, each.params.withinMaxLength());
        EXPECT_EQ(each.normalised, each.params.normalised().toString());
    }
}
}  // namespace
