#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8Test, SequenceLengthOfEveryKindOfByte)
{
    const struct
    {
        unsigned char lead;
        int length;
    } cases[] = {{0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                 {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 0}, {0xFC, 0}, {0xFF, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.length, utf8SequenceLength(c.lead)) << std::hex << int{c.lead};
    }
}

TEST(Utf8Test, HasMultibyteIsDecidedByTheFirstByteAboveAscii)
{
    const struct
    {
        std::string text;
        bool expected;
    } cases[] = {
        {"", false},
        {"plain ASCII text", false},
        {"A\xC3\xA9", true},
        {"A\x80", false},
        {"A\x80\xC3\xA9", false},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"ab\xF8", false},
        // Only the lead byte counts: a cut-off sequence still begins as a multi-byte one.
        {"\xC3", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, utf8HasMultibyte(c.text)) << c.text;
    }
}

TEST(Utf8Test, Latin1ToUtf8OfEveryByte)
{
    EXPECT_EQ("\xC3\xA9", latin1ToUtf8("\xE9"));
    EXPECT_EQ("caf\xC3\xA9 \xC2\xA0\xC3\xBF\xC2\x80", latin1ToUtf8("caf\xE9 \xA0\xFF\x80"));
    EXPECT_EQ("", latin1ToUtf8(""));
    for (int b = 0; b < 256; ++b)
    {
        const std::string latin1(1, static_cast<char>(b));
        const std::string utf8 = latin1ToUtf8(latin1);
        EXPECT_EQ(b < 0x80 ? 1u : 2u, utf8.size()) << b;
        std::string back = "old";
        EXPECT_TRUE(utf8ToLatin1(utf8, back)) << b;
        EXPECT_EQ(latin1, back) << b;
    }
}

TEST(Utf8Test, Utf8ToLatin1)
{
    const struct
    {
        std::string utf8;
        bool ok;
        std::string latin1;
    } cases[] = {
        {"", true, ""},
        {"abc", true, "abc"},
        {"\xC3\xA9", true, "\xE9"},
        {"x\xC3\xA9y\xC2\xA0", true, "x\xE9y\xA0"},
        // Above U+00FF: the low 8 bits formed from the last two bytes (U+20AC gives 0xAC).
        {"\xE2\x82\xAC", true, "\xAC"},
        {"\xF0\x9F\x98\x81", true, std::string(1, '\x01')},
        // Continuation bytes are not checked for their form.
        {"\xC3\x29", true, "\xE9"},
        {"\xC3", false, ""},
        {"ab\xE2\x82", false, ""},
        {"ab\xF0\x9F\x98", false, ""},
        {"ab\x80", false, ""},
        {"ab\xFF", false, ""},
    };
    for (const auto& c : cases)
    {
        std::string out = "previous";
        EXPECT_EQ(c.ok, utf8ToLatin1(c.utf8, out)) << c.utf8;
        EXPECT_EQ(c.latin1, out) << c.utf8;
    }
}
