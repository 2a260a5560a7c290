#include "FwImageHeader.h"

#include <gtest/gtest.h>

#include <string>

TEST(FwImageHeader, ValuesAreFoundAnywhereAndRunToTheNextComma)
{
    const FwImageHeader header("MAIN,BIN,LEN=0x20,START=1F00,REV=A.01.02,EMPTY=,BLDN=77");
    struct Case
    {
        const char* key;
        bool present;
        const char* value;
    };
    const Case cases[] = {
        {"REV=", true, "A.01.02"}, {"BLDN=", true, "77"}, {"EMPTY=", true, ""},
        {"TYPE=", false, ""},      {"LEN=", true, "0x20"},
    };
    for (const Case& c : cases)
    {
        std::string value = "old";
        EXPECT_EQ(header.Value(c.key, value), c.present) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST(FwImageHeader, NumbersParseOrGiveZero)
{
    struct Case
    {
        const char* text;
        bool hex;
        uint32_t number;
    };
    const Case cases[] = {
        {"N=0x1F", true, 0x1F},        {"N=0X1f", true, 0x1F},   {"N=1F", true, 0x1F},
        {"N=zz", true, 0},             {"N=", true, 0},          {"N=0x", true, 0},
        {"N=123456789", true, 0},      {"N=FFFFFFFF", true, 0xFFFFFFFFu},
        {"N=1024", false, 1024},       {"N=abc", false, 0},      {"N=4294967295", false, 0xFFFFFFFFu},
        {"N=12ab", false, 12},         {"N=-", false, 0},        {"N=-x", false, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t number = 7;
        const FwImageHeader header(c.text);
        EXPECT_TRUE(c.hex ? header.HexValue("N=", number) : header.DecimalValue("N=", number)) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
    uint32_t number = 7;
    EXPECT_FALSE(FwImageHeader("X=1").HexValue("N=", number));
    EXPECT_FALSE(FwImageHeader("X=1").DecimalValue("N=", number));
}

// A decimal count beyond the unsigned 32 bits is no count: it is refused like a missing one instead of
// being folded into a small number.
TEST(FwImageHeader, ADecimalNumberBeyondThirtyTwoBitsIsRefused)
{
    for (const char* text : {"N=-1", "N=-0", "N=4294967296", "N=99999999999", "N=99999999999999999999999,X=1"})
    {
        uint32_t number = 7;
        EXPECT_FALSE(FwImageHeader(text).DecimalValue("N=", number)) << text;
        EXPECT_EQ(0u, number) << text;
    }
}

TEST(FwImageHeader, WordsAndUpperCase)
{
    FwImageHeader header("file,TARGET=main-board");
    EXPECT_TRUE(header.BeginsWith("file"));
    EXPECT_FALSE(header.BeginsWith("FILE"));
    EXPECT_FALSE(header.HasWord("MAIN"));
    header.ToUpper();
    EXPECT_TRUE(header.BeginsWith("FILE"));
    // A word inside a value counts as well.
    EXPECT_TRUE(header.HasWord("MAIN"));
    EXPECT_EQ(header.Text(), "FILE,TARGET=MAIN-BOARD");
    EXPECT_TRUE(FwImageHeader("END").IsTrailer());
    EXPECT_FALSE(FwImageHeader("end").IsTrailer());
    EXPECT_FALSE(FwImageHeader("END ").IsTrailer());
}

TEST(FwImageHeader, TokenListsSplitAtSeparators)
{
    struct Case
    {
        const char* required;
        const char* list;
        bool among;
    };
    const Case cases[] = {
        {"A B", "B|A", true},  {"A  |:B", "A:B", true}, {"A C", "A B", false},
        {"", "A", true},       {"", "", true},          {"AB", "A B", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FwImageHeader::AllTokensAmong(c.required, c.list), c.among) << c.required << " / " << c.list;
}
