/*
 * Pins the connector's command tables and parameter list to fixed positions, syntaxes and tokens.
 * Selected rows are compared by index through a shared helper, after a size check that notices
 * added or removed rows. A separate test walks both command tables in full to find duplicates that
 * the samples would miss. The parameter test reads descriptions through their registration order,
 * with and without the contact parameters.
 */
#include "GPIOCommandTable.h"
#include "GPIOParameterTable.h"
#include "ParameterDescription.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
struct Row
{
    // Position in the whole table, as only some rows are sampled; a row inserted earlier shifts
    // all later indices.
    uint32_t index;
    const char* syntax;
    int32_t token;
    const char* owner;
    // Compared as a whole mask; the sampled queries carry 0x1.
    uint32_t occupancy;
};

// Returns void because ASSERT_LT leaves the function with a plain return.
void ExpectRows(const std::vector<SyntaxTableEntry>& table, std::initializer_list<Row> expected)
{
    for (const Row& each : expected)
    {
        SCOPED_TRACE(each.syntax);
        // Stops before an access past the end. It ends only this helper, so the remaining expected
        // rows go unchecked while the calling test continues.
        ASSERT_LT(each.index, table.size());
        const SyntaxTableEntry& row = table[each.index];
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(each.syntax, row.syntax);
        EXPECT_EQ(each.token, row.token);
        EXPECT_STREQ(each.owner, row.ownerProcessName);
        EXPECT_EQ(each.occupancy, row.occupyClassMask);
    }
}

// The rows where the main table's groups begin and end, from the connector's command list.
TEST(GPIOCommandTableTest, TheMainTableHoldsTheLinesCommandsInTheirOrder)
{
    const auto& table = GPIOCommandTable::mainRows();
    ASSERT_EQ(155u, table.size());
    ExpectRows(table, {
                          {0, "GPI0:WF:STOP", 16616, "DQNProcess", 0x80},
                          {8, "GPI0:WR:STOP", 16624, "DQNProcess", 0x80},
                          {16, "GPI0:WL:STOP", 16632, "DQNProcess", 0x80},
                          {31, "GPI7:WH:STOP", 16647, "DQNProcess", 0x80},
                          {32, "GPI0:EVNT <inout:Int_0_1>", 16648, "DQNProcess", 0x4000},
                          {47, "GPI7:EVNT? <out:Int_0_1>", 16663, "DQNProcess", 0x1},
                          {48, "ACT:GPIO:LCKR? <out:String_20>", 16664, "DQNProcess", 0x1},
                          {49, "GPI:SYNTHETIC:EVENT:SET <inout:Fixed_0_Max_3><inout:Int_1_10><inout:Int_0_3>", 16665,
                           "DQNProcess", 0x400},
                          {50, "GPI:SYNTHETIC:EVENT:CLEAR", 16666, "DQNProcess", 0x400},
                          {51, "GPO0:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16671, "DQNProcess", 0x4000},
                          {52, "AT:GPO0:PULS <inout:Fixed_0_99999_2><inout:Int_0_1><inout:Fixed_0_10_3>", 9000,
                           "TimeTable", 0x10},
                          {53, "AT:GPO0:PULS? <inout:Fixed_0_99999_2>", 9001, "TimeTable", 0x1},
                          {54, "AT:GPO0:PULS:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", 0x10},
                          {55, "ACT:GPI0? <out:Int_0_1>", 16672, "DQNProcess", 0x1},
                          {56, "ACT:GPI0:WH? <out:Fixed_0_99999_2>", 16673, "DQNProcess", 0x1},
                          {59, "ACT:GPI0:WF? <out:Fixed_0_99999_2>", 16676, "DQNProcess", 0x1},
                          {60, "GPI0:WF <inout:Fixed_0_99999_2>", 16677, "DQNProcess", 0x80},
                          {61, "GPI0:WR <inout:Fixed_0_99999_2>", 16678, "DQNProcess", 0x80},
                          {62, "GPI0:WH <inout:Fixed_0_99999_2>", 16679, "DQNProcess", 0x80},
                          {63, "GPI0:WL <inout:Fixed_0_99999_2>", 16680, "DQNProcess", 0x80},
                          {64, "ACT:GPI1:WF? <out:Fixed_0_99999_2>", 16681, "DQNProcess", 0x1},
                          {71, "ACT:GPI1:WH? <out:Fixed_0_99999_2>", 16688, "DQNProcess", 0x1},
                          {78, "ACT:GPI1:WL? <out:Fixed_0_99999_2>", 16695, "DQNProcess", 0x1},
                          {91, "ACT:GPI7:WR? <out:Fixed_0_99999_2>", 16708, "DQNProcess", 0x1},
                          {92, "ACT:GPI1? <out:Int_0_1>", 16709, "DQNProcess", 0x1},
                          {98, "ACT:GPI7? <out:Int_0_1>", 16715, "DQNProcess", 0x1},
                          {99, "GPO1:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16744, "DQNProcess", 0x4000},
                          {126, "AT:GPO7:PULS:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", 0x10},
                          {127, "GPI1:WF <inout:Fixed_0_99999_2>", 16751, "DQNProcess", 0x80},
                          {134, "GPI1:WR <inout:Fixed_0_99999_2>", 16758, "DQNProcess", 0x80},
                          {141, "GPI1:WL <inout:Fixed_0_99999_2>", 16765, "DQNProcess", 0x80},
                          {154, "GPI7:WH <inout:Fixed_0_99999_2>", 16778, "DQNProcess", 0x80},
                      });
}

TEST(GPIOCommandTableTest, EverySyntaxIsOnceAndOnlyTheTimeTableSharesTokens)
{
    // Both sets live outside the loops, so a syntax or token that appears once in each table is
    // caught as well.
    std::set<std::string> syntaxes;
    std::set<int32_t> tokens;
    for (const auto* table : {&GPIOCommandTable::mainRows(), &GPIOCommandTable::contactRows()})
    {
        for (const SyntaxTableEntry& row : *table)
        {
            // The second member of the result is false if the text was already in the set.
            EXPECT_TRUE(syntaxes.insert(row.syntax).second) << row.syntax;
            // The time table's rows reuse 9000 to 9002 for every output, for example 9002 for both
            // AT:GPO0:PULS:DEL and AT:ECP0:DEL, and would fail the token check. The conversion to
            // std::string makes this a comparison of text.
            if (std::string(row.ownerProcessName) != "TimeTable")
            {
                EXPECT_TRUE(tokens.insert(row.token).second) << row.syntax;
            }
        }
    }
}

TEST(GPIOCommandTableTest, TheContactTableHoldsEachContactsPulseWithItsTimeTableRows)
{
    const auto& table = GPIOCommandTable::contactRows();
    ASSERT_EQ(16u, table.size());
    // Four rows for each of four contacts: contact 3 starts at 3 * 4 = 12, and its pulse token is
    // 21926 + 3 = 21929.
    ExpectRows(table, {
                          {0, "ECP0 <inout:Fixed_0_100_1>", 21926, "DQNProcess", 0x4000},
                          {1, "AT:ECP0 <inout:Fixed_0_99999_2><inout:Fixed_0_100_1>", 9000, "TimeTable", 0x10},
                          {2, "AT:ECP0? <inout:Fixed_0_99999_2>", 9001, "TimeTable", 0x1},
                          {3, "AT:ECP0:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", 0x10},
                          {12, "ECP3 <inout:Fixed_0_100_1>", 21929, "DQNProcess", 0x4000},
                      });
}

// The parameters in their order of registration, with set syntax, set token and default.
TEST(GPIOCommandTableTest, TheParametersAreRegisteredInTheirOrder)
{
    const struct
    {
        uint32_t index;
        const char* syntax;
        int32_t token;
        // The default as a full command with its arguments; an empty name is written as a pair of
        // quotes.
        const char* home;
        // Three where an ACT: query exists beside set and query, as for GPO and EC; two for the
        // others.
        uint32_t rows;
    } expected[] = {
        {0, "GPO0 <inout:Int_0_1>", 16669, "GPO0 1", 3},
        {1, "GPO1 <inout:Int_0_1>", 16718, "GPO1 1", 3},
        {7, "GPO7 <inout:Int_0_1>", 16742, "GPO7 1", 3},
        {8, "GP0:METH <inout:Int_0_1>", 16600, "GP0:METH 1", 2},
        {15, "GP7:METH <inout:Int_0_1>", 16614, "GP7:METH 1", 2},
        {16, "RUPA <inout:Int_0_2><inout:int><inout:Fixed_0_10_3>", 21912, "RUPA 0,0,1.0", 2},
        {17, "EC0 <inout:Int_-1_1>", 21908, "EC0 0", 3},
        {18, "EC1 <inout:Int_-1_1>", 21914, "EC1 0", 3},
        {20, "EC3 <inout:Int_-1_1>", 21922, "EC3 0", 3},
        {21, "EC0:METH <inout:Int_0_1>", 21930, "EC0:METH 1", 2},
        {25, "EC0:NAME <inout:String_20>", 21900, "EC0:NAME \"\"", 2},
        {28, "EC3:NAME <inout:String_20>", 21906, "EC3:NAME \"\"", 2},
    };
    // Without contacts there are 8 outputs, 8 METH settings and RUPA, 17 in all. Contacts append 4
    // each of EC, METH and NAME, which makes 29 and leaves the first 17 positions unchanged.
    EXPECT_EQ(17u, GPIOParameterTable::registrationOrder(false).size());
    const auto order = GPIOParameterTable::registrationOrder(true);
    // Must end the test on a mismatch, because the indices below are used without a further check.
    ASSERT_EQ(29u, order.size());
    for (const auto& each : expected)
    {
        SCOPED_TRACE(each.syntax);
        const ParameterDescription& description = *order[each.index].description;
        EXPECT_STREQ(each.syntax, description.rows[0].syntax);
        EXPECT_EQ(each.token, description.rows[0].token);
        EXPECT_STREQ(each.home, description.factoryDefaults[0]);
        EXPECT_EQ(each.rows, description.rowCount);
    }
    // Levels: query, actual query; the time table adds its own forms.
    const ParameterDescription& line3 = *order[3].description;
    EXPECT_STREQ("GPO3? <out:Int_0_1>", line3.rows[1].syntax);
    EXPECT_EQ(16724, line3.rows[1].token);
    EXPECT_STREQ("ACT:GPO3? <out:Int_0_1>", line3.rows[2].syntax);
    EXPECT_EQ(16725, line3.rows[2].token);
    EXPECT_EQ(1u, line3.timeTableable);
    // Index 18 is EC1: its set token is 21914 and the two queries follow directly.
    const ParameterDescription& contact1 = *order[18].description;
    EXPECT_EQ(21915, contact1.rows[1].token);
    EXPECT_EQ(21916, contact1.rows[2].token);
    // These marks belong to the entry in the order, not to the description. Outputs and contacts
    // have the text mark, their METH and NAME settings do not.
    EXPECT_TRUE(order[0].withText && order[17].withText && !order[8].withText && !order[25].withText);
    // Index 16 is RUPA, the last entry before the contacts.
    EXPECT_TRUE(order[16].flagged && !order[0].flagged);
}
}  // namespace
