#include "TorvilanMain.h"

#include <gtest/gtest.h>

namespace
{
TEST(TorvilanMainTest, TheSelectionValvesChannelsSelectTheBottle)
{
    const struct
    {
        uint8_t channelA;
        uint8_t channelB;
        int bottle;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {1, 1, 2}, {3, 7, 2}};
    for (const auto& each : cases)
        EXPECT_EQ(each.bottle, TorvilanMain::selectedBottle(each.channelA, each.channelB))
            << int(each.channelA) << "," << int(each.channelB);
}
}  // namespace
