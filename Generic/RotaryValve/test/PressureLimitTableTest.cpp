#include "PressureLimitTable.h"
#include "RotaryValveTokens.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include "ParElemKinds.h"

namespace
{
// Sends the table a limit command of valve index v with token and value; answers the acknowledge.
int32_t Command(PressureLimitTable& table, int32_t token, int32_t value)
{
    TotabSignal command(token);
    command.setArgList(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 1, false));
    table.handleCommand(command);
    return command.getAck();
}

TEST(PressureLimitTableTest, LimitsOfPositionsAndSwitchesTakeTheSmallerNonZeroLimit)
{
    PressureLimitTable table(0);
    const RotaryValveTokens& tokens = RotaryValveTokens::forIndex(0);
    table.setPositionCount(6);
    ASSERT_EQ(1, Command(table, tokens.plfsSet, 300));
    ASSERT_EQ(1, Command(table, RotaryValveTokens::plfpSet(0, 2), 250));
    ASSERT_EQ(1, Command(table, RotaryValveTokens::plfpSet(0, 3), 500));
    struct Case
    {
        uint16_t valveLimit;
        int32_t from, to;
        uint16_t position3, forSwitch;
    };
    const Case cases[] = {
        {0, 1, 2, 500, 250},    // the switch limit and position 2's: the smaller
        {0, 3, 1, 500, 300},    // position 3's is above the switching limit
        {200, 2, 3, 200, 200},  // the valve's limit is smaller than all
        {0, PressureLimitTable::INIT_FROM, PressureLimitTable::INIT_TO, 500, 300},  // an init: switching limit
        {0, 7, 9, 500, 300},    // positions the valve has not: no own limits
    };
    for (const Case& c : cases)
    {
        table.setValveLimit(c.valveLimit);
        EXPECT_EQ(c.position3, table.limitForPosition(3)) << c.from << "->" << c.to;
        EXPECT_EQ(c.forSwitch, table.limitForSwitch(c.from, c.to)) << c.from << "->" << c.to;
    }
    EXPECT_EQ(0, table.limitForPosition(1));
}

TEST(PressureLimitTableTest, PositionsAboveSixteenHaveNoLimitOfTheirOwn)
{
    PressureLimitTable table(1);
    table.setPositionCount(20);
    table.setValveLimit(700);
    ASSERT_EQ(1, Command(table, RotaryValveTokens::plfpSet(1, 16), 100));
    EXPECT_EQ(100, table.limitForPosition(16));
    for (int32_t p : {17, 18, 20})
        EXPECT_EQ(700, table.limitForPosition(p)) << p;
    EXPECT_EQ(400, table.limitForSwitch(17, 20));
}

TEST(PressureLimitTableTest, CommandsOfAnotherValveAreNotAcknowledged)
{
    PressureLimitTable table(2);
    table.setPositionCount(6);
    EXPECT_EQ(0, Command(table, RotaryValveTokens::forIndex(1).plfsSet, 100));
    EXPECT_EQ(0, Command(table, RotaryValveTokens::plfpSet(0, 1), 100));
    EXPECT_EQ(400, table.limitForSwitch(1, 2));
    EXPECT_EQ(1, Command(table, RotaryValveTokens::plfpSet(2, 1), 100));
    EXPECT_EQ(100, table.limitForPosition(1));
}

TEST(PressureLimitTableTest, TokenFamiliesFollowTheirRule)
{
    // The first member of each family stands apart; the others step by two, 200 apart per index.
    EXPECT_EQ(15801, RotaryValveTokens::plfpSet(0, 1));
    EXPECT_EQ(15800, RotaryValveTokens::plfpQuery(0, 1));
    EXPECT_EQ(15731, RotaryValveTokens::plfpSet(0, 2));
    EXPECT_EQ(15732, RotaryValveTokens::plfpQuery(0, 2));
    EXPECT_EQ(15759 + 400, RotaryValveTokens::plfpSet(2, 16));
    EXPECT_EQ(16001, RotaryValveTokens::posNameSet(1, 1));
    EXPECT_EQ(16000, RotaryValveTokens::posNameQuery(1, 1));
    EXPECT_EQ(15703 + 200, RotaryValveTokens::posNameSet(1, 3));
}
}  // namespace
