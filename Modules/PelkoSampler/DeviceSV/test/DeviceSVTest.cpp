/*
 * Checks the digit encoding on hand-made valve lists, and the start states and wiring of the
 * program's one device, without running a job.
 */
#include "DeviceSV.h"

#include <gtest/gtest.h>

namespace
{
TEST(DeviceSVTest, TheStateEventHasOneDigitPerValveFirstValveFirst)
{
    using Valve = DeviceSV::Valve;
    // The list 2, 1, -1, 1 pins that any nonzero state yields a 1.
    const struct
    {
        std::vector<int32_t> requested;
        int32_t digits;
    } cases[] = {{{1, 0, 1, 1}, 1011}, {{0, 0, 0, 0}, 0}, {{0, 1}, 1}, {{1, 1}, 11}, {{2, 1, -1, 1}, 1111}, {{}, 0}};
    for (const auto& each : cases)
    {
        std::vector<Valve> valves;
        for (int32_t state : each.requested)
            valves.push_back(Valve{state, 0, 0});
        EXPECT_EQ(each.digits, DeviceSV::stateDigits(valves));
    }
}

TEST(DeviceSVTest, TheValvesStartClosedOnTheirDevicesAndIndexes)
{
    const DeviceSV& device = registerDeviceSV();
    // The fatal size checks come first because the loops below index the lists unchecked.
    ASSERT_EQ(4u, device.putOneValves().size());
    ASSERT_EQ(2u, device.solventValves().size());
    for (uint8_t index = 0; index < 4; ++index)
        EXPECT_EQ((std::pair<int32_t, uint8_t>{2, index}),
                  (std::pair<int32_t, uint8_t>{device.putOneValves()[index].channel, device.putOneValves()[index].index}));
    for (uint8_t index = 0; index < 2; ++index)
        EXPECT_EQ((std::pair<int32_t, uint8_t>{0, index}),
                  (std::pair<int32_t, uint8_t>{device.solventValves()[index].channel, device.solventValves()[index].index}));
    // Holds only while no earlier test in this program has run a job on the shared device.
    EXPECT_EQ(0, DeviceSV::stateDigits(device.putOneValves()));
    EXPECT_EQ(0, DeviceSV::stateDigits(device.solventValves()));
}
}  // namespace
