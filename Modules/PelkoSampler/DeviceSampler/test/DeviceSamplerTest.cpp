/*
 * Checks the sampler's volume scaling and normal-mode text and the packed number of a location
 * address, using fixed values and no running device.
 */
#include "DeviceSampler.h"
#include "FixedPoint.h"

#include <gtest/gtest.h>

namespace
{
TEST(DeviceSamplerTest, TheSampleVolumeIsKeptInThousandthsWithoutOverflow)
{
    const struct
    {
        const char* volume;
        int64_t scaled;
    } cases[] = {{"500", 500000}, {"0.01", 10}, {"12.34", 12340}, {"42949672.00", 42949672000}};
    // The last case scales to 42949672000, beyond the 32-bit range, so it fails if any step of the
    // scaling is done in 32 bits.
    for (const auto& each : cases)
        EXPECT_EQ(each.scaled, DeviceSampler::scaledVolume(FixedPoint(std::string(each.volume)))) << each.volume;
}

TEST(DeviceSamplerTest, TheNormalModeTextNamesThePositionTheVolumeAndTheProgram)
{
    ODF_LocationAddress position;
    position.SetRowColOrIndex(1, 2, 3, 4, 5);
    EXPECT_EQ("NORMAL_A, T=1,R=2,U=3,R=4,C=5, 500, -, -, -4", DeviceSampler::normalModeText(position, 500000, -4));
    EXPECT_EQ("NORMAL_A, T=1,R=2,U=3,R=4,C=5, 0.01, -, -, 7", DeviceSampler::normalModeText(position, 10, 7));
    EXPECT_EQ("NORMAL_A, T=1,R=2,U=3,R=4,C=5, 4.29497e+07, -, -, 0",
              DeviceSampler::normalModeText(position, 42949672000, 0));
}

TEST(DeviceSamplerTest, ThePackedPositionCapsEachComponent)
{
    // The components fill decimal fields of 2, 2, 1, 2 and 3 digits: 2, 1, 1, 3, 12 reads as
    // 2|01|1|03|012. The first is capped at 20 and the others at 99, 9, 99 and 999, which keeps
    // the largest result, 2099999999, within int32_t.
    const struct
    {
        int32_t components[5];
        int32_t packed;
    } cases[] = {{{2, 1, 1, 3, 12}, 201103012}, {{25, 1, 1, 3, 12}, 2001103012}, {{25, 100, 10, 100, 1000}, 2099999999},
                 {{0, 0, 0, 0, 0}, 0}};
    for (const auto& each : cases)
    {
        ODF_LocationAddress position;
        position.SetRowColOrIndex(each.components[0], each.components[1], each.components[2], each.components[3],
                                  each.components[4]);
        EXPECT_EQ(each.packed, position.ToPackedNumber()) << position.ToString();
    }
}
}  // namespace
