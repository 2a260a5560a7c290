#include "PelkoSamplerMain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
TEST(PelkoSamplerMainTest, TheTestCounterGrowsByTheIncrementAndWrapsInThirtyTwoBits)
{
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
    const struct
    {
        int32_t counter;
        int32_t increment;
        int32_t result;
    } cases[] = {{5, 3, 8}, {0, -1, -1}, {MAX, 1, MIN}, {MIN, -1, MAX}, {MAX, MAX, -2}, {MIN, MIN, 0}};
    for (const auto& each : cases)
        EXPECT_EQ(each.result, PelkoSamplerMain::incrementedCounter(each.counter, each.increment))
            << each.counter << " + " << each.increment;
}
}  // namespace
