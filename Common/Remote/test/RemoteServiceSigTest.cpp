/*
 * Gives short, over-wide and out-of-range input to two remote signals and a scaling function and
 * checks the defined result of each. The signal tests share a pattern: set a known state, read a
 * peer's payload through readFromOutside, then query the getters. The scaling test calls a free
 * function and keeps no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "GPIOCommandSig.h"
#include "RemoteActFlowEventSig.h"
#include "RemoteBytes.h"
#include "RemoteValvePositionSig.h"

TEST(RemoteServiceSigTest, ACommand1WithoutItsArgumentReadsArgument1AsAllOnes)
{
    GPIOCommandSig command;
    // Both arguments get values first, so the two-byte read shows that it overwrites the first
    // with NO_ARGUMENT and leaves the second at 2.
    command.setArguments(1, 2);
    ASSERT_TRUE(readFromOutside(command, hex("0001")));
    uint16_t first = 0;
    uint16_t second = 0;
    command.getArguments(first, second);
    EXPECT_EQ(1, command.getCommand());
    EXPECT_EQ(GPIOCommandSig::NO_ARGUMENT, first);
    EXPECT_EQ(2, second);
    // One byte of an argument is no argument.
    EXPECT_FALSE(readFromOutside(command, hex("0001 00")));
}

TEST(RemoteServiceSigTest, ValveEventsHaveNamesUpTo11AndPositionsKeepEightBits)
{
    const std::pair<int32_t, std::string> names[] = {{0, "RS_EV_PREPARE_SWITCH"},
                                                     {1, "RS_EV_SWITCH_READY"},
                                                     {2, "RS_EV_REQUEST_SWITCH"},
                                                     {3, "RS_EV_SWITCH_DONE"},
                                                     {4, "RS_EV_ABORT_SWITCH"},
                                                     {5, "RS_EV_SWITCH_ERROR"},
                                                     {6, "RS_EV_PREPARE_SWITCH_PATH"},
                                                     {7, "RS_EV_SWITCH_PATH_READY"},
                                                     {8, "RS_EV_REQUEST_SWITCH_PATH"},
                                                     {9, "RS_EV_SWITCH_PATH_DONE"},
                                                     {10, "RS_EV_ABORT_SWITCH_PATH"},
                                                     {11, "RS_EV_SWITCH_PATH_ERROR"},
                                                     {12, "RS_EV_UNKNOWN"},
                                                     {-1, "RS_EV_UNKNOWN"},
                                                     {1000, "RS_EV_UNKNOWN"}};
    // Numbers on both sides of 0 to 11 must fall back to the unknown name, negative ones included.
    for (const auto& [event, name] : names)
        EXPECT_EQ(name, RemoteValvePositionSig::eventName(event)) << event;

    RemoteValvePositionSig valve;
    valve.setPosition(300);
    EXPECT_EQ(44, valve.getPosition());
    // A peer's position beyond 8 bits is shown by its low byte.
    ASSERT_TRUE(readFromOutside(valve, hex("00000003 00000101")));
    // The second word 0x00000101 is 257, and 257 - 256 leaves 1, just as 300 - 256 gave 44 through
    // setPosition.
    EXPECT_EQ(1, valve.getPosition());
}

TEST(RemoteServiceSigTest, AScaledFlowIsItsValueTimesTenToTheCodeLessThree)
{
    // Codes 0 to 6 scale, so 1234 with code 1 is 1234 * 10^-2 = 12.34. The codes tried outside
    // that range, 7, -1 and 127, give 0.0.
    const struct
    {
        int32_t value;
        int8_t code;
        double expected;
    } cases[] = {{1234, 0, 1.234},   {1234, 1, 12.34},    {1234, 2, 123.4}, {1234, 3, 1234.0},
                 {1234, 4, 12340.0}, {1234, 5, 123400.0}, {5, 6, 5000.0},   {-7, 6, -7000.0},
                 {5, 7, 0.0},        {5, -1, 0.0},        {5, 127, 0.0}};
    // The comparison is exact, so a rounding difference in the last bit fails. The code is printed
    // as an int because an int8_t would stream as a character.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, scaledValue(c.value, c.code)) << c.value << " code " << int{c.code};
}
