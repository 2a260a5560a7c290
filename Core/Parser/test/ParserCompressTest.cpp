#include "CmdTable.h"
#include "CompressTotabSignal.h"
#include "FileSystemForcedLines.h"
#include "ParserSignal.h"
#include "ParserTestSupport.h"
#include "RangeTableRow.h"
#include "StoreTTLineNVSignal.h"
#include "SyncSignal.h"
#include "UncompressTotabSignal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
const RangeTableRow TEST_RANGES[] = {
    {"Width3", 1, "0..16777215 STEP 1"},
    {"Width5", 2, "0..1000 STEP 0.000000001"},
    {"Width6", 2, "0..100000 STEP 0.000000001"},
    {"Width7", 2, "0..10000000 STEP 0.000000001"},
};

std::string hex(const std::string& bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char byte : bytes)
    {
        std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", byte);
        text += pair;
    }
    return text;
}

class ParserCompressTest : public ParserFixture
{
protected:
    ParserCompressTest()
    {
        RunInParserBlock(block, [] { Parser::registerRangeList(sizeof TEST_RANGES / sizeof TEST_RANGES[0], TEST_RANGES); });
        Register({
            {"NOP", 1, "ParserTestOwner", nullptr, 0},
            {"OPT [<in:int>]", 2, "ParserTestOwner", nullptr, 0},
            {"U8 <in:Int_0_255>", 3, "ParserTestOwner", nullptr, 0},
            {"SMALL <in:Int_-1_7>", 4, "ParserTestOwner", nullptr, 0},
            {"CNT <in:CounterID>", 5, "ParserTestOwner", nullptr, 0},
            {"I32 <in:int>", 6, "ParserTestOwner", nullptr, 0},
            {"W3 <in:Width3>", 7, "ParserTestOwner", nullptr, 0},
            {"W5 <in:Width5>", 8, "ParserTestOwner", nullptr, 0},
            {"W6 <in:Width6>", 9, "ParserTestOwner", nullptr, 0},
            {"W7 <in:Width7>", 10, "ParserTestOwner", nullptr, 0},
            {"F64 <in:float>", 11, "ParserTestOwner", nullptr, 0},
            {"S8 <in:String_8>", 12, "ParserTestOwner", nullptr, 0},
            {"S <in:str>", 13, "ParserTestOwner", nullptr, 0},
            {"SS <in:str><in:str>", 14, "ParserTestOwner", nullptr, 0},
            {"Q? <out:int>", 15, "ParserTestOwner", nullptr, 0},
            {"N <in:instr>", 16, "ParserTestOwner", nullptr, 0},
            {"IO <inout:Int_0_1><out:Int_0_1>", 17, "ParserTestOwner", nullptr, 0},
            {"REP <in:int...>", 18, "ParserTestOwner", nullptr, 0},
            {"FX [<in:Fixed_0_10000_2>[<in:str>]]", 19, "ParserTestOwner", nullptr, 0},
        });
        FinishStart();
    }

    // The compressed form of the line's parsed command, made by the Parser on request.
    std::string Compress(const std::string& line)
    {
        std::string bytes = "no answer";
        RunInParserBlock(block, [&] {
            OSUtil::Send(new ParserSignal(line), Parser::getPid());
            SignalHandle<ParserSignal> parsed = ReceiveSignal<ParserSignal>(5000);
            ASSERT_NE(parsed, nullptr);
            ASSERT_NE(parsed->getTotab(0), nullptr) << parsed->getErrorText();
            OSUtil::Send(new CompressTotabSignal(parsed->takeTotab(0)), Parser::getPid());
            SignalHandle<CompressTotabSignal> answer = ReceiveSignal<CompressTotabSignal>(5000);
            ASSERT_NE(answer, nullptr);
            EXPECT_NE(answer->getTotab(), nullptr) << "the command comes back with the bytes";
            bytes = answer->getBytes();
        });
        return bytes;
    }

    // The instruction text of the command the Parser rebuilt from the bytes; "none" without one.
    std::string Uncompress(const std::string& bytes)
    {
        std::string text = "no answer";
        RunInParserBlock(block, [&] {
            OSUtil::Send(new UncompressTotabSignal(bytes), Parser::getPid());
            SignalHandle<UncompressTotabSignal> answer = ReceiveSignal<UncompressTotabSignal>(5000);
            ASSERT_NE(answer, nullptr);
            text = answer->getTotab() != nullptr ? answer->getTotab()->getInstruction() : "none";
        });
        return text;
    }

    // The two index bytes of the command.
    std::string IndexOf(const std::string& mnemonic)
    {
        int32_t index = 0;
        RunInParserBlock(block, [&] { index = Parser::getCommandTable()->lookup(mnemonic); });
        return std::string{static_cast<char>(index & 0xFF), static_cast<char>(index >> 8)};
    }
};

TEST_F(ParserCompressTest, ValuesAreStoredAsOrdinalsInTheirRangesWidth)
{
    const struct
    {
        const char* line;
        const char* mnemonic;
        const char* valueBytes;
    } cases[] = {
        {"NOP", "NOP", ""},
        {"OPT", "OPT", "00"},
        {"OPT 5", "OPT", "01 05 00 00 80"},
        {"U8 200", "U8", "C8"},
        {"SMALL -1", "SMALL", "00"},
        {"CNT 40000", "CNT", "3F 9C"},
        {"I32 0", "I32", "00 00 00 80"},
        {"W3 1193046", "W3", "12 56 34"},
        {"W5 4.886718345", "W5", "01 89 67 45 23"},
        {"W6 20015.998343868", "W6", "34 12 BC 9A 78 56"},
        {"W7 5124095.576030430", "W7", "12 56 34 DE BC 9A 78"},
        {"F64 0", "F64", "00 65 CD 1D FF C9 9A 3B"},
        {"S8 \"hello\"", "S8", "05 68 65 6C 6C 6F"},
        {"N \"U8 7\"", "N", ""},
        {"IO 1", "IO", "01 00"},
        {"FX 1.5", "FX", "01 00 96 00 00"},  // width 3, then the string not given
    };
    for (const auto& c : cases)
    {
        std::string expected = hex(IndexOf(c.mnemonic));
        if (*c.valueBytes != '\0')
            expected += std::string(" ") + c.valueBytes;
        if (std::string(c.mnemonic) == "N")
            expected += " " + hex(IndexOf("U8")) + " 07";
        EXPECT_EQ(hex(Compress(c.line)), expected) << c.line;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ParserCompressTest, UncompressedCommandsAreTheLinesTheyCameFrom)
{
    const struct
    {
        const char* line;
        const char* rebuilt;
    } cases[] = {
        {"NOP", "NOP"},
        {"OPT", "OPT"},
        {"OPT -7", "OPT -7"},
        {"SMALL -1", "SMALL -1"},
        {"CNT 40000", "CNT 40000"},
        {"I32 -2147483648", "I32 -2147483648"},
        {"W7 5124095.57603043", "W7 5124095.576030430"},
        {"S8 'hello'", "S8 \"hello\""},
        {"S8 'a\"b'", "S8 'a\"b'"},
        {"Q?", "Q?"},
        // A nested query keeps its query mark, a nested input its value.
        {"N 'Q?'", "N \"Q?\""},
        {"N 'N \"U8 9\"'", "N 'N \"U8 9\"'"},
        // An output value is stored but never written into an instruction.
        {"IO 1", "IO 1"},
        {"FX 12.34,'x'", "FX 12.34,\"x\""},
    };
    for (const auto& c : cases)
    {
        const std::string bytes = Compress(c.line);
        EXPECT_EQ(Uncompress(bytes), c.rebuilt) << c.line;
        EXPECT_EQ(hex(Compress(c.rebuilt)), hex(bytes)) << c.line;
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ParserCompressTest, CommandsWithoutACompressedFormComeBackWithoutBytes)
{
    const std::string longest(255, 'x');
    EXPECT_EQ(Compress("S '" + longest + "'").size(), 2u + 1u + 255u);
    EXPECT_TRUE(panics.Texts().empty());

    const std::string cases[] = {
        "REP 1,2",                                        // a repeatable parameter
        "S '" + longest + "y'",                           // a length byte cannot hold 256
        "SS '" + longest + "','" + longest + "'",         // 514 bytes
        "N 'S \"" + longest + "y\"'",                     // inside a nested instruction
        "S \"xC\"(\"'y\" \"A]r z\"",                         // in quotes again it reads otherwise
    };
    // They come from what a user asked for: each is refused with a forced line, and the program goes on.
    FileSystemForcedLines forced;
    for (const std::string& line : cases)
        EXPECT_EQ(Compress(line), "") << line;
    EXPECT_TRUE(panics.Texts().empty());
    const std::vector<std::string> texts = forced.Get();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Parser: compressTotabSignal failed!"), 5);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Parser: compressTotabSignal of INST argument failed!"), 1);
}

TEST_F(ParserCompressTest, CorruptFormsFailWithoutPanic)
{
    const std::string u8 = IndexOf("U8");
    const std::string s8 = IndexOf("S8");
    const std::string nest = IndexOf("N");
    const std::string opt = IndexOf("OPT");
    std::string tooDeep;
    for (int i = 0; i < Parser::MAX_NESTING + 1; ++i)
        tooDeep += nest;
    const std::string cases[] = {
        u8,                                  // the value is missing
        opt + std::string(1, '\1'),          // present, but no value
        opt + std::string("\1\0\0", 3),      // a value cut short
        std::string("\0\0", 2),              // index 0
        std::string("\xFF\x7F", 2),          // beyond the table
        s8 + "\x05" + "abc",                 // the string runs past the end
        s8 + std::string("\x02" "a\0", 3),    // a zero character no string argument holds
        IndexOf("SMALL") + "\x09",           // an ordinal beyond the range
        nest,                                // the nested command is missing
        IndexOf("REP") + "\x01\x00\x00\x00",   // a command that has no compressed form
        tooDeep + u8 + "\x01",               // deeper than any parsed command
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(Uncompress(bytes), "none") << hex(bytes);
    EXPECT_TRUE(panics.Texts().empty());
    // Bytes after the command are left alone.
    EXPECT_EQ(Uncompress(u8 + "\x07" + "trailing"), "U8 7");
}

TEST_F(ParserCompressTest, ALineThatNoLongerParsesOrAWrongLengthIsReported)
{
    EXPECT_EQ(Uncompress(IndexOf("S8") + "\x09" + "abcdefghi"), "none");
    EXPECT_EQ(Uncompress("x"), "none");
    EXPECT_EQ(Uncompress(std::string(501, '\1')), "none");
    const std::vector<std::string> texts = panics.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("failed Parser::uncompressTotabSignal()|coldstart needed? RE10502 S8 \"abcdefghi\" from:", 0),
              0u)
        << texts[0];
    EXPECT_EQ(texts[1], "Parser: uncompress of less than 2 bytes requested");
    EXPECT_EQ(texts[2], "Parser: uncompress of more than 500 bytes requested");
}

TEST_F(ParserCompressTest, ATimeTableLineIsCompressedOnItsWayIntoStorage)
{
    const std::string expected = Compress("FX 12.34,'x'");
    std::string bytes = "no answer";
    std::string kept;
    RunInParserBlock(block, [&] {
        OSUtil::Send(new ParserSignal("FX 12.34,'x'"), Parser::getPid());
        SignalHandle<ParserSignal> parsed = ReceiveSignal<ParserSignal>(5000);
        ASSERT_NE(parsed, nullptr);
        TotabSignal* instruction = parsed->getTotab(0);
        ASSERT_NE(instruction, nullptr);
        auto* line = new StoreTTLineNVSignal(instruction, 150, true);
        EXPECT_TRUE(line->getBytes().empty());
        OSUtil::Send(line, Parser::getPid());
        SignalHandle<StoreTTLineNVSignal> answer = ReceiveSignal<StoreTTLineNVSignal>(5000);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->getEntryTime(), 150);
        EXPECT_TRUE(answer->getHasParentSignal());
        EXPECT_NE(answer->getTotab(), instruction);
        bytes = answer->getBytes();
        // The caller's instruction is its own and unchanged.
        std::string text;
        instruction->appendReplyText(text);
        kept = instruction->getInstruction() + "|" + text;
    });
    EXPECT_EQ(hex(bytes), hex(expected));
    EXPECT_EQ(kept, "FX 12.34,'x'|FX ");
}

TEST(MinutesToScaledSecondsTest, MinutesBecomeHundredthsOfSeconds)
{
    const struct
    {
        const char* minutes;
        uint32_t scaled;
    } cases[] = {
        {"1.50", 9000u},
        {"0.01", 60u},
        {"0.00", 0u},
        // The upper bound of "TimeInMinutes" is beyond the signed range.
        {"715827.00", 4294962000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minutesToScaledSeconds(FixedPoint(std::string(c.minutes)), 2), c.scaled) << c.minutes;
}

TEST(SyncSignalTest, BusWordCarriesStampAndNumberBigEndian)
{
    SyncSignal sync(true, 17, 3);
    const std::array<uint8_t, 8> expected{0x00, 0x30, 0x00, 0x11, 0, 0, 0, 0};
    EXPECT_EQ(sync.busWord(), expected);
    const std::array<uint8_t, 8> masked{0x00, 0x3F, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(sync.busWord(-1), masked);
}
}  // namespace
