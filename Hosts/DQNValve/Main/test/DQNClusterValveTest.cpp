#include "DQNClusterValve.h"

#include "ControllerBlock.h"
#include "DQNValveMain.h"
#include "FPGASimulDriver.h"
#include "PanicRecorder.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(DQNClusterValveTest, TheEncoderValueGivesThePosition)
{
    const struct
    {
        int32_t value;
        int32_t position;
    } cases[] = {{200, 0}, {101, 0}, {100, 1}, {0, 2}, {201, 14}, {300, 13}, {1640, 0}, {1641, 14}};
    for (const auto& each : cases)
        EXPECT_EQ(each.position, DQNClusterValve::getValvePosition(each.value)) << each.value;
}

// A command the valve does not know comes from the bus: it is traced with the valve's text, gets no
// answer and leaves the valves as they are.
TEST(DQNClusterValveTest, AnUnknownSlaveCommandIsTracedAndNotAnswered)
{
    PanicRecorder panics;
    TraceServerFixture server;
    TraceTestBlock block("DQNValveUnknownCommand");
    FPGASimulDriver fpga;
    (void)fpga.DriverInit();
    (void)fpga.SetRegister32(DQNValveMain::VALVE_REGISTER, 0x52);
    DQNClusterValve valve(fpga);
    const struct
    {
        uint8_t command;
        std::vector<uint8_t> data;
    } cases[] = {{10, {}}, {7, {0x00, 0x64}}, {128, {1, 2, 3, 4, 5, 6, 7, 8}}, {255, {0xFF}}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(int(each.command));
        DQNClusterValve::Answer answer;
        answer.send = true;
        const std::vector<std::string> lines =
            block.RunAndCollect([&] { answer = valve.handleSlaveCommand(each.command, each.data); });
        EXPECT_FALSE(answer.send);
        ASSERT_EQ(1u, lines.size());
        EXPECT_TRUE(lines[0].ends_with("Unknown valve command received -> command: " + std::to_string(each.command)))
            << lines[0];
        EXPECT_EQ(0x52u, fpga.GetRegister32(DQNValveMain::VALVE_REGISTER));
    }
    EXPECT_TRUE(panics.Texts().empty());
}

// The valve register and the triggers of the valve steps, valve A first; a block with an event
// controller takes the triggers.
class DQNClusterValveSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)fpga.DriverInit();
        core.runPhases(6);
        (void)core.takeTriggers();
        (void)fpga.SetRegister32(DQNValveMain::VALVE_REGISTER, 0x50);
    }
    uint32_t bits() { return fpga.GetRegister32(DQNValveMain::VALVE_REGISTER); }

    FPGASimulDriver fpga;
    ControllerBlock core{"DQNClusterValveCore"};
    DQNClusterValve valve{fpga};
};

TEST_F(DQNClusterValveSwitchTest, ThePositionsSwitchBothValvesWithTheirTriggers)
{
    const struct
    {
        int32_t position;
        uint32_t bits;
        std::vector<int32_t> triggers;
    } cases[] = {
        {3, 0x53, {537, 539}}, {1, 0x50, {536, 538}}, {2, 0x51, {537, 538}},
        {4, 0x52, {536, 539}}, {5, 0x52, {}},         {0, 0x52, {}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.position);
        core.run([&] { valve.moveValveToPos(each.position); });
        EXPECT_EQ(each.bits, bits());
        EXPECT_EQ(each.triggers, core.takeTriggers());
    }
}

// A switch command's encoder value selects the position; the answers carry what the table gives.
TEST_F(DQNClusterValveSwitchTest, TheSlaveCommandsAreAnswered)
{
    DQNClusterValve::Answer answer;
    // 0x0064 is 100: position 1 (A1 B1) from A2 B2.
    (void)fpga.SetRegister32(DQNValveMain::VALVE_REGISTER, 0x53);
    core.run([&] { answer = valve.handleSlaveCommand(1, {0x00, 0x64}); });
    EXPECT_TRUE(answer.send);
    EXPECT_EQ(1, answer.command);
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x64, 0x05, 0x00, 0, 0, 0, 0}), answer.data);
    EXPECT_EQ(0x50u, bits());
    EXPECT_EQ((std::vector<int32_t>{536, 538}), core.takeTriggers());

    core.run([&] { answer = valve.handleSlaveCommand(0, {}); });
    EXPECT_EQ((std::vector<uint8_t>(8, 0)), answer.data);
    core.run([&] { answer = valve.handleSlaveCommand(2, {0}); });
    EXPECT_EQ((std::vector<uint8_t>{0, 1}), answer.data);
    core.run([&] { answer = valve.handleSlaveCommand(2, {7}); });
    EXPECT_EQ((std::vector<uint8_t>{7, 0}), answer.data);
    core.run([&] { answer = valve.handleSlaveCommand(3, {9}); });
    EXPECT_FALSE(answer.send);
    EXPECT_EQ(9, valve.getStoredByte());
    core.run([&] { answer = valve.handleSlaveCommand(4, {}); });
    EXPECT_FALSE(answer.send);
    core.run([&] { answer = valve.handleSlaveCommand(5, {0, 0, 0x12, 0x34}); });
    EXPECT_FALSE(answer.send);
    EXPECT_EQ(0x1234, valve.getStoredWord());
    // A switch command without its encoder value changes nothing.
    core.run([&] { answer = valve.handleSlaveCommand(1, {0x00}); });
    EXPECT_FALSE(answer.send);
    EXPECT_EQ(0x50u, bits());
}
}  // namespace
