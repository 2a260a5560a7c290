#include "DQNValveAdcCheck.h"

#include "ControllerBlock.h"
#include "DQNValveMain.h"
#include "FPGASimulDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each check reads the fixed value; the converter's bit is cleared where found set and counted, and the
// eleventh set bit in a row reports the failure and starts the count again.
TEST(DQNValveAdcCheckTest, ElevenSetBitsInARowReportTheFailedConverter)
{
    FPGASimulDriver fpga;
    (void)fpga.DriverInit();
    ControllerBlock core("DQNValveAdcCheckCore");
    core.runPhases(6);
    (void)core.takeTriggers();
    DQNValveAdcCheck check;
    const struct
    {
        bool bitSet;
        int times;
        uint16_t count;
        std::vector<int32_t> triggers;
    } cases[] = {
        {false, 1, 0, {}}, {true, 3, 3, {}}, {false, 1, 0, {}}, {true, 10, 10, {}}, {true, 1, 0, {540, 1}}, {true, 2, 2, {}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.times) + (each.bitSet ? " set" : " clear"));
        for (int i = 0; i < each.times; ++i)
        {
            (void)fpga.SetRegister32(DQNValveMain::VALVE_REGISTER, each.bitSet ? 0x70 : 0x50);
            core.run([&] { EXPECT_DOUBLE_EQ(DQNValveAdcCheck::LEAK_VALUE, check.readLeakValue()); });
            EXPECT_EQ(0x50u, fpga.GetRegister32(DQNValveMain::VALVE_REGISTER));
        }
        EXPECT_EQ(each.count, check.getCount());
        EXPECT_EQ(each.triggers, core.takeTriggers());
    }
    // The error carries the count; the controller's error trigger (1) follows the failure's.
    core.events().Drain();
    EXPECT_EQ((std::vector<std::string>{"E39024,11"}), core.events().Entries());
}
}  // namespace
