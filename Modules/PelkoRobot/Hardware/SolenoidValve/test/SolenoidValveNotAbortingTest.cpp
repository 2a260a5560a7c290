/*
 * Checks one valve block directly against a simulated register bank, without device, process or
 * timers. Each table row sets the control register, makes one call and reads the register or the
 * answer back. The block keeps little state of its own: the switching state and both flags live in
 * the register, while whether an error was already seen is remembered in the object. That is why
 * the last test runs as one sequence whose steps build on each other.
 */
#include "SolenoidValveNotAborting.h"
#include "ValveTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using V = SolenoidValveNotAborting;
constexpr uint32_t CONTROL = 0x40020F30;
// Both flags share the control register with the valve bits, and switching a valve must leave them
// as they are.
constexpr uint32_t FLAGS = V::CURRENT_FLOWING | V::ERROR;

TEST(SolenoidValveNotAbortingTest, SetValveReplacesOnlyTheThreeBitsOfAValveOfTheBlock)
{
    struct Case
    {
        uint8_t count;
        uint32_t before;
        uint8_t valve;
        int32_t mode;
        uint32_t after;
    };
    // Valve n sits at bit 3n. Closing valve 0 in 0777 replaces the last digit and gives 0771.
    // Modes 0, 4 and 5 empty the valve's digit. Valve 9 uses bits 27 to 29, the last that fit
    // below the flags; valve 10 would reach into them, so it is ignored even when the block claims
    // eleven valves, as is a valve beyond the count.
    const std::vector<Case> cases = {
        {2, 0, 1, V::MODE_CLOSE, 010},
        {2, 010, 1, V::MODE_OPEN, 030},
        {2, 030, 1, V::MODE_OVERDRIVE, 070},
        {2, 070, 1, 0, 0},
        {2, 070, 1, 4, 0},
        {2, 070, 1, 5, 0},
        {2, 0777, 0, V::MODE_CLOSE, 0771},
        {3, FLAGS | 0111, 2, V::MODE_OPEN, FLAGS | 0311},
        {10, 0, 9, V::MODE_OVERDRIVE, 07000000000},
        {2, 0, 2, V::MODE_OPEN, 0},
        {6, 0, 200, V::MODE_OPEN, 0},
        {11, 0, 10, V::MODE_OPEN, 0},
    };
    ValveFpga fpga;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", before 0" + std::to_string(c.before) + ", valve " +
                     std::to_string(c.valve) + ", mode " + std::to_string(c.mode));
        V block(c.count, CONTROL, 50, 825);
        fpga.SetRegister32(CONTROL, c.before);
        block.setValve(c.valve, c.mode);
        EXPECT_EQ(c.after, fpga.GetRegister32(CONTROL));
    }
}

TEST(SolenoidValveNotAbortingTest, OnlyOpenAndOverdrivenValvesOfTheBlockCountAsActive)
{
    struct Case
    {
        uint8_t count;
        uint32_t control;
        uint32_t active;
    };
    // The first value holds open, closed and overdriven, so two are active; with a count of two
    // the third digit is not looked at and one remains. The third row shows that 2, 4, 5 and 6
    // count as active as well: just 0 and 1 do not. The flags are never counted.
    const std::vector<Case> cases = {
        {3, 3 | 1 << 3 | 7 << 6, 2},
        {2, 3 | 1 << 3 | 7 << 6, 1},
        {6, 2 | 4 << 3 | 5 << 6 | 1 << 9 | 6 << 12, 4},
        {2, FLAGS | 1 | 1 << 3, 0},
        {10, 0x3FFFFFFF, 10},
        {1, 0, 0},
    };
    ValveFpga fpga;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", control " + std::to_string(c.control));
        V block(c.count, CONTROL, 50, 825);
        fpga.SetRegister32(CONTROL, c.control);
        EXPECT_EQ(c.active, block.getNoOfValvesActive());
    }
}

TEST(SolenoidValveNotAbortingTest, DriveRegistersTakeTheScaledAndRoundedValues)
{
    struct Case
    {
        uint16_t divisor;
        uint16_t scale;
        int32_t value;
        uint32_t a;
        uint32_t b;
        uint32_t c;
    };
    // A and C take value / divisor, rounded: 16873 / 50 = 337.46 gives 337, and 25 / 50 rounds up
    // to 1. B fits value * scale / 24000, rounded and capped at the scale: 16873 * 825 / 24000
    // gives 580, while 30000 stays at 825. Negative values become 0.
    const std::vector<Case> cases = {
        {50, 825, 65000, 1300, 825, 1300}, {50, 825, 16873, 337, 580, 337}, {20, 825, 26100, 1305, 825, 1305},
        {20, 825, 1166, 58, 40, 58},       {50, 825, 24000, 480, 825, 480}, {50, 825, 30000, 600, 825, 600},
        {50, 825, -5, 0, 0, 0},            {50, 825, 24, 0, 1, 0},         {50, 825, 25, 1, 1, 1},
        {50, 825, 0, 0, 0, 0},             {1, 24000, 12345, 12345, 12345, 12345},
    };
    ValveFpga fpga;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("divisor " + std::to_string(c.divisor) + ", scale " + std::to_string(c.scale) + ", value " +
                     std::to_string(c.value));
        // The drive registers are not constructor arguments; each has to be set before its write
        // has an effect.
        V block(2, CONTROL, c.divisor, c.scale);
        block.setRegisterA(CONTROL + 4);
        block.setRegisterB(CONTROL + 8);
        block.setRegisterC(CONTROL + 12);
        block.writeRegisterA(c.value);
        block.writeRegisterB(c.value);
        block.writeRegisterC(c.value);
        EXPECT_EQ(c.a, fpga.GetRegister32(CONTROL + 4));
        EXPECT_EQ(c.b, fpga.GetRegister32(CONTROL + 8));
        EXPECT_EQ(c.c, fpga.GetRegister32(CONTROL + 12));
    }

    // Registers not set are not written.
    for (uint32_t offset : {4u, 8u, 12u})
        fpga.SetRegister32(CONTROL + offset, 0xAAAA5555);
    // The pattern is none of the values a write of 1000 would produce, so a stray write would
    // show.
    V unset(2, CONTROL, 50, 825);
    unset.writeRegisterA(1000);
    unset.writeRegisterB(1000);
    unset.writeRegisterC(1000);
    for (uint32_t offset : {4u, 8u, 12u})
        EXPECT_EQ(0xAAAA5555u, fpga.GetRegister32(CONTROL + offset)) << offset;
}

TEST(SolenoidValveNotAbortingTest, TheRobotsFourBlocksGetTheirDriveValues)
{
    ValveFpga fpga;
    // Registers A and B of each block. The last block differs, with the results the table above
    // has for divisor 20: 1305 from 26100 and 40 from 1166.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1300, 580}, {1300, 580}, {1300, 580}, {1305, 40}};
    for (size_t index = 0; index < RobotValveBlocks().size(); ++index)
    {
        const ValveBlockConfig& config = RobotValveBlocks()[index];
        // Building the block is enough: the drive values are written without a further call.
        std::unique_ptr<V> block(MakeValveBlock(config));
        EXPECT_EQ(expected[index].first, fpga.GetRegister32(config.control + 4)) << index;
        EXPECT_EQ(expected[index].second, fpga.GetRegister32(config.control + 8)) << index;
        EXPECT_EQ(config.valves, block->getValveCount());
    }
}

TEST(SolenoidValveNotAbortingTest, FlagsErrorSeenOnceUntilClearedAndPresence)
{
    ValveFpga fpga;
    V block(3, CONTROL, 50, 825);
    fpga.SetRegister32(CONTROL, 0);
    EXPECT_FALSE(block.isCurrentFlowing());
    EXPECT_FALSE(block.isError());
    EXPECT_FALSE(block.isErrorSeen());

    fpga.SetRegister32(CONTROL, V::CURRENT_FLOWING | 030);
    EXPECT_TRUE(block.isCurrentFlowing());
    EXPECT_FALSE(block.isError());

    fpga.SetRegister32(CONTROL, FLAGS | 030);
    EXPECT_TRUE(block.isError());
    EXPECT_TRUE(block.isErrorSeen());
    // Seen once: not again until cleared, though the flag stays.
    EXPECT_FALSE(block.isErrorSeen());
    EXPECT_TRUE(block.isError());

    // Removes just the error flag, and also lets the next error be reported as seen again.
    block.clearError();
    EXPECT_EQ(V::CURRENT_FLOWING | 030, fpga.GetRegister32(CONTROL));
    EXPECT_FALSE(block.isErrorSeen());
    fpga.SetRegister32(CONTROL, V::ERROR);
    EXPECT_TRUE(block.isErrorSeen());

    // Valves count as present from the start, before any is marked.
    for (uint8_t valve = 0; valve < 3; ++valve)
        EXPECT_TRUE(block.isPresent(valve)) << int(valve);
    EXPECT_FALSE(block.isPresent(3));
    // Marking a valve outside the block has no effect and does not enlarge it.
    block.markPresent(3);
    EXPECT_FALSE(block.isPresent(3));
    block.markPresent(2);
    EXPECT_TRUE(block.isPresent(2));
}
}  // namespace
