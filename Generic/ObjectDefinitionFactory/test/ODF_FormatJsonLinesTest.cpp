/*
 * Checks how JSON text is cut into quoted lines of at most 92 characters, how each line can be
 * prefixed with its place in the source, and how the result is traced. Most tests go through
 * Formatted, which runs the formatter on a list of pieces and returns the lines.
 */
#include "FileSystemForcedLines.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_TraceJsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// 200 characters that show where a split falls.
std::string LongString()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
    {
        // Repeating the alphabet makes neighbouring characters differ, so a split that is off by
        // one shows up.
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

std::vector<std::string> Formatted(const std::vector<std::string>& in, bool withSourcePosition)
{
    // The list starts with an old entry, so every comparison also proves that the formatter
    // empties it first.
    std::vector<std::string> out{"left over"};
    ODF_FormatJsonLines(in, out, withSourcePosition);
    return out;
}
} // namespace

TEST(ODF_FormatJsonLinesTest, ALongStringContinuesOnMarkedLines)
{
    const std::string s = LongString();
    const std::vector<std::string> lines = Formatted({R"({"k":")" + s + R"("})"}, false);
    // The string starts a line of its own and is cut after 77 characters. The continuation mark
    // and its quote take 14 more, which leaves 64 for the next line; the last line gets the
    // remaining 59.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"('{"k":')");
    EXPECT_EQ(lines[1], "'\"" + s.substr(0, 77) + "\"AUXQUOTEEND'");
    EXPECT_EQ(lines[2], "'AUXQUOTESTART\"" + s.substr(77, 64) + "\"AUXQUOTEEND'");
    EXPECT_EQ(lines[3], "'AUXQUOTESTART\"" + s.substr(141) + "\"}'");
    EXPECT_EQ(lines[1].size(), 92u);
    EXPECT_EQ(lines[2].size(), 92u);
    EXPECT_EQ(lines[3].size(), 77u);
}

TEST(ODF_FormatJsonLinesTest, LinesBreakBetweenTokensWhereTheyCan)
{
    const std::string digits(100, '7');
    // With its quotes the string has 87 characters. Behind the 7 of the first member the text
    // would pass 90, but alone with the closing brace it takes 88 and stays whole.
    const std::string quoted = "\"" + std::string(85, 'q') + "\"";
    struct Case
    {
        const char* name;
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"an unterminated string", {R"({"k":"abc)"}, {R"('{"k":"abc"FORCEDQUOTEEND')"}},
        {"a long run without quotes", {digits}, {"'" + digits.substr(0, 90) + "'", "'" + digits.substr(90) + "'"}},
        {"a string that fits a line of its own", {R"({"a":1,)" + quoted + "}"}, {R"('{"a":1,')", "'" + quoted + "}'"}},
        {"pieces joined", {R"({"a")", ":1", "}"}, {R"('{"a":1}')"}},
        {"nothing", {}, {}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(Formatted(each.in, false), each.out);
    }
}

TEST(ODF_FormatJsonLinesTest, SourcePositionsLocateEachLineInItsPiece)
{
    const std::string s = LongString();
    struct Case
    {
        const char* name;
        std::vector<std::string> in;
        std::vector<std::string> prefixes;
    };
    // In the first case the string starts at column 5, and its second part at 5 + 1 + 77 = 83;
    // less the 14 of the mark this gives 69. In the last case the first line holds 3 characters of
    // piece 0 and 87 of piece 1, so the next starts at column 87.
    const Case cases[] = {
        {"one piece",
         {R"({"k":")" + s + R"("})"},
         {"source line 0, column 0: ", "source line 0, column 5: ", "source line 0, column 69: ",
          "source line 0, column 133: "}},
        // A continuation line counts from 14 characters before its first character of the source.
        {"two pieces",
         {R"({"k":)", "\"" + s + R"("})"},
         {"source line 0, column 0: ", "source line 1, column 0: ", "source line 1, column 64: ",
          "source line 1, column 128: "}},
        {"a run cut in a later piece",
         {"[1,", std::string(100, '2') + "]"},
         {"source line 0, column 0: ", "source line 1, column 87: "}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::vector<std::string> plain = Formatted(each.in, false);
        const std::vector<std::string> located = Formatted(each.in, true);
        ASSERT_EQ(located.size(), each.prefixes.size());
        for (size_t i = 0; i < located.size(); ++i)
        {
            // The prefix comes on top of the line's length: the text is cut at the same places
            // with and without it.
            EXPECT_EQ(located[i], each.prefixes[i] + plain[i]);
        }
    }
}

TEST(ODF_FormatJsonLinesTest, TracedTextIsAHeaderAndTheIndentedLines)
{
    FileSystemForcedLines forced;
    ODF_TraceJsonText("header:", {R"({"k":)", R"("v"})"});
    // The two pieces come out joined on one line, indented by two blanks.
    EXPECT_EQ(forced.Get(), (std::vector<std::string>{"header:", R"(  '{"k":"v"}')"}));
}
