#include "RemoteAnalogOutClient.h"

#include <gtest/gtest.h>

namespace
{
// A power of ten near 1000 / counts per unit: the first that makes it at least 1, one more when that is
// above 5.
TEST(RemoteAnalogOutClientTest, TheListedResolutionIsAPowerOfTenOfTheCountsPerUnit)
{
    const struct
    {
        double counts;
        double resolution;
    } cases[] = {
        {1000000000.0, 1e-6}, {200000000.0, 1e-6}, {100000000.0, 1e-5}, {300000000.0, 1e-6}, {1000.0, 1.0},
        {200.0, 1.0},         {100.0, 10.0},       {-1000000.0, 1e-3},  {0.0, 10.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.resolution, RemoteAnalogOutClient::resolution(c.counts)) << c.counts;
}
}  // namespace
