#include "RangeTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
FixedPoint number(const char* text)
{
    return FixedPoint(std::string(text));
}

TEST(RangeTableTest, StartsWithTheFourBaseRanges)
{
    RangeTable table;
    EXPECT_EQ(4, table.count());
    EXPECT_EQ(RangeTable::ID_INT, table.find("int")->getId());
    EXPECT_EQ(0, table.precisionById(RangeTable::ID_INT));
    EXPECT_EQ(9, table.precisionById(RangeTable::ID_FLOAT));
    EXPECT_EQ(-1, table.precisionById(RangeTable::ID_STR));
    EXPECT_EQ(nullptr, table.find("INT"));  // names are exact
    EXPECT_EQ(4, table.widthById(RangeTable::ID_INT));
    EXPECT_EQ(8, table.widthById(RangeTable::ID_FLOAT));
    EXPECT_EQ(-1, table.widthById(RangeTable::ID_STR));
    EXPECT_TRUE(table.checkStrById(std::string(5000, 'x'), RangeTable::ID_STR));
}

TEST(RangeTableTest, BoundariesOfEveryWidthIncludingNineDecimalsOverThe32BitRange)
{
    RangeTable table;
    struct Case
    {
        int32_t id;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {RangeTable::ID_INT, "-2147483648", true},
        {RangeTable::ID_INT, "2147483647", true},
        {RangeTable::ID_INT, "0.5", false},
        {RangeTable::ID_FLOAT, "2147483647.999999999", true},
        {RangeTable::ID_FLOAT, "-2147483648.999999999", true},
        {RangeTable::ID_FLOAT, "0.000000001", true},
        {RangeTable::ID_FLOAT, "-0.000000001", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.accepted, table.checkById(number(c.value), c.id));
    }
    // The float ordinals run over more than 32 bits and come back exactly.
    const int64_t top = table.ordinalById(RangeTable::ID_FLOAT, number("2147483647.999999999"));
    EXPECT_EQ(4294967296999999998LL, top);
    EXPECT_EQ(number("2147483647.999999999"), table.valueAtById(RangeTable::ID_FLOAT, top));
    EXPECT_EQ(0, table.ordinalById(RangeTable::ID_FLOAT, number("-2147483648.999999999")));
    EXPECT_EQ(4294967295LL, table.ordinalById(RangeTable::ID_INT, FixedPoint(INT32_MAX)));

    struct WidthCase
    {
        const char* definition;
        int32_t width;
    };
    const WidthCase widths[] = {
        {"0..255 STEP 1", 1},           {"0..256 STEP 1", 2},          {"0..65535 STEP 1", 2},
        {"0..65536 STEP 1", 3},         {"0..16777215 STEP 1", 3},     {"0..16777216 STEP 1", 4},
        {"-2147483648..2147483647 STEP 1", 4}, {"0..2147483647 STEP 0.01", 5}, {"0..2147483647 STEP 0.001", 6},
        {"0..2147483647 STEP 0.00001", 6}, {"0..2147483647 STEP 0.0000001", 7},
        {"0..2147483647 STEP 0.000000001", 8},
    };
    int i = 0;
    for (const WidthCase& c : widths)
    {
        SCOPED_TRACE(c.definition);
        const std::string name = "W" + std::to_string(i++);
        const bool isFloat = std::string(c.definition).find("0.0") != std::string::npos;
        ASSERT_TRUE(table.defineRanges(name, isFloat ? RangeEntry::BASE_FLOAT : RangeEntry::BASE_INT, c.definition));
        EXPECT_EQ(c.width, table.find(name)->width());
    }
}

TEST(RangeTableTest, DefinitionWithSingleValuesAndAStep)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("FennoTempSetpoint", RangeEntry::BASE_FLOAT, "-274.0;-275.0;0..110 STEP 0.1"));
    RangeEntry* entry = table.find("FennoTempSetpoint");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(5, entry->getId());
    EXPECT_EQ(3u, entry->getElements().size());
    EXPECT_FALSE(entry->check(number("55.05")));
    EXPECT_TRUE(entry->check(number("55.1")));
    EXPECT_TRUE(entry->check(number("-274.0")));
    EXPECT_FALSE(entry->check(number("-273.9")));
    EXPECT_FALSE(entry->check(number("110.1")));
}

TEST(RangeTableTest, StringRangeLimitsTheLength)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("S16", RangeEntry::BASE_STR, "0..16 STEP 0"));
    ASSERT_TRUE(table.defineRanges("S20", RangeEntry::BASE_STR, "20"));
    EXPECT_EQ(17, table.find("S16")->width());
    EXPECT_TRUE(table.find("S16")->checkStr(std::string(16, 'a')));
    EXPECT_TRUE(table.find("S16")->checkStr(""));
    EXPECT_FALSE(table.find("S16")->checkStr(std::string(17, 'a')));
    EXPECT_TRUE(table.find("S20")->checkStr(std::string(20, 'a')));
    EXPECT_FALSE(table.find("S20")->checkStr(std::string(21, 'a')));
}

TEST(RangeTableTest, OrdinalsRunOverTheIntervalsInOrder)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("CounterID", RangeEntry::BASE_INT, "1..39999 STEP 1;40000..49999 STEP 1"));
    RangeEntry* entry = table.find("CounterID");
    EXPECT_EQ(39999, entry->ordinal(FixedPoint(40000)));
    EXPECT_EQ(FixedPoint(40000), entry->valueAt(39999));
    EXPECT_EQ(-1, entry->ordinal(FixedPoint(50000)));
    EXPECT_EQ(-1, entry->valueAt(50000).getDecimals());
}

TEST(RangeTableTest, FractionAgainstAnIntegerRangeIsRefusedAndHasNoOrdinal)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("I10", RangeEntry::BASE_INT, "0..10 STEP 1"));
    EXPECT_FALSE(table.find("I10")->check(number("1.5")));
    EXPECT_EQ(-1, table.find("I10")->ordinal(number("1.5")));
    EXPECT_TRUE(table.find("I10")->check(FixedPoint(10)));
}

TEST(RangeTableTest, PrecisionFollowsTheStepAndAZeroStepMakesAContinuousRange)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("F3", RangeEntry::BASE_FLOAT, "0..50 STEP 0.001"));
    EXPECT_EQ(3, table.find("F3")->getPrecision());
    ASSERT_TRUE(table.defineRanges("Cont", RangeEntry::BASE_FLOAT, "0..5 STEP 0"));
    EXPECT_EQ(9, table.find("Cont")->getPrecision());
    EXPECT_TRUE(table.find("Cont")->check(number("1.23456789")));
}

TEST(RangeTableTest, RedefiningWithAnotherTypeAndBadNumbers)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("R", RangeEntry::BASE_INT, "0..10 STEP 1"));
    EXPECT_EQ(RangeEntry::BASE_INT, table.addRange("R", RangeEntry::BASE_STR, FixedPoint(1), FixedPoint(2), FixedPoint()));
    EXPECT_EQ(1u, table.find("R")->getElements().size());
    EXPECT_FALSE(table.defineRanges("Bad", RangeEntry::BASE_INT, "1..3 STEP 1;x..4"));
    ASSERT_NE(nullptr, table.find("Bad"));
    EXPECT_EQ(1u, table.find("Bad")->getElements().size());
    EXPECT_TRUE(table.defineRanges("Empty", RangeEntry::BASE_INT, ""));
    ASSERT_NE(nullptr, table.find("Empty"));
    EXPECT_TRUE(table.find("Empty")->getElements().empty());
    EXPECT_TRUE(table.find("Empty")->checkInt(INT32_MIN));
    EXPECT_FALSE(table.checkById(FixedPoint(1), 99));
    EXPECT_EQ(-1, table.ordinalById(99, FixedPoint(1)));
    EXPECT_EQ(0, table.widthById(99));
}

TEST(RangeTableTest, DumpTexts)
{
    RangeTable table;
    ASSERT_TRUE(table.defineRanges("X", 0, "1..2 STEP 1"));
    const std::string dump = table.dump();
    EXPECT_EQ(0u, dump.find("RTAB: ------------------------------------------------------------------\n"
                            "RangeEntry: name:int  base:int id:1  prec:0\n"
                            "    lo:-2147483648.0 hi:2147483647.0 step:1.0       prec:0\n"));
    EXPECT_NE(std::string::npos, dump.find("RangeEntry: name:X  base:??? id:5  prec:-1\n"));
    EXPECT_NE(std::string::npos, dump.find("RangeEntry: name:str  base:str id:3  prec:-1\nRangeEntry: name:instr"));
}
}  // namespace
