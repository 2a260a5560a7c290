/*
 * Checks the conversion of time table commands between the "AT:" form, with times in minutes, and
 * the classic "AT" form, with times in seconds and the instruction in quotes. Tables of cases run
 * each direction, one entry goes through both, and the quote and time helpers are tested directly.
 * The expected texts are compared whole, so spacing, quote character and the two decimals all
 * count.
 */
#include "TimeTableATSyntaxBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Builder = TimeTableATSyntaxBuilder;

TEST(TimeTableATSyntaxBuilderTest, AtCommandsBecomeEntriesInSeconds)
{
    struct Case
    {
        const char* text;
        // The text of a query row holds no question mark, so only this flag turns "AT:TTX 1.00"
        // into "AT? 60.00".
        bool isQuery;
        const char* classic;
    };
    // Double quotes enclose the instruction unless it holds one itself; then single quotes do. A
    // deletion may leave out the time, and keywords match in either case.
    const Case cases[] = {
        {"AT:TTX 1.00,5", false, "AT 60.00,\"TTX 5\""},
        {"at:TTX 1.50,5", false, "AT 90.00,\"TTX 5\""},
        {"aT:TTX 0.01,1,2", false, "AT 0.60,\"TTX 1,2\""},
        {"AT:TTX 1.00", true, "AT? 60.00,\"TTX\""},
        {"AT:TTX 1.00,3", true, "AT? 60.00,\"TTX 3\""},
        {"AT:TTX:DEL", false, "AT:DEL \"TTX\""},
        {"AT:TTX:del 1.00", false, "AT:DEL 60.00,\"TTX\""},
        {"AT:FRAC 2.00,1,\"x y\"", false, "AT 120.00,'FRAC 1,\"x y\"'"},
        {"AT:FRAC 2.00,1,'x y'", false, "AT 120.00,\"FRAC 1,'x y'\""},
        {"AX:TTX 1.00,5", false, Builder::BAD_SYNTAX},
        {"AT TTX 1.00,5", false, Builder::BAD_SYNTAX},
        {"AT", false, Builder::BAD_SYNTAX},
        // Both quote characters: whichever encloses the instruction, one inside would end it early.
        {"AT:FRAC 2.00,1,\"a'\";GPO0:PULS 1,0.5", false, Builder::BAD_SYNTAX},
        {"AT:FRAC 2.00,1,'a\"';GPO0:PULS 1,0.5", false, Builder::BAD_SYNTAX},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.classic, Builder::atToClassic(each.text, each.isQuery)) << each.text;
}

TEST(TimeTableATSyntaxBuilderTest, EntriesReadBackInMinutesCutToHundredths)
{
    struct Case
    {
        const char* line;
        const char* at;
    };
    // Seconds are divided by 60 and cut, not rounded: 1.00 s is 0.0166 minutes and gives 0.01,
    // while 0.59 s gives 0.00.
    const Case cases[] = {
        {"AT 90.00,'FLOW 0.3'", "AT:FLOW 1.50,0.3"},      {"AT 1.00,\"FLOW 0.3\"", "AT:FLOW 0.01,0.3"},
        {"AT 0.59,'FLOW 1,2'", "AT:FLOW 0.00,1,2"},       {"AT 60.00,'PREP'", "AT:PREP 1.00"},
        {"AT 123456.78,'FLOW  ,4'", "AT:FLOW 2057.61,4"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.at, Builder::classicToAt(each.line)) << each.line;
    // Nothing is lost here, since 1.00 minute is exactly 60.00 s.
    EXPECT_EQ("AT:TTX 1.00,5", Builder::classicToAt(Builder::atToClassic("AT:TTX 1.00,5", false)));
}

TEST(TimeTableATSyntaxBuilderTest, QuotesAndTimesConvert)
{
    // At most one quote goes from each end, and the two need not match.
    EXPECT_EQ("abc", Builder::stripQuotes("'abc\""));
    EXPECT_EQ("abc", Builder::stripQuotes("abc"));
    EXPECT_EQ("", Builder::stripQuotes("'"));
    EXPECT_EQ("a'", Builder::stripQuotes("a''"));
    // 715827 * 60 s is 4294962000 hundredths, just below 2^32, so a signed 32-bit intermediate
    // would overflow.
    EXPECT_EQ("42949620.00", Builder::minutesToSeconds("715827"));
    EXPECT_EQ("6.00", Builder::minutesToSeconds("0.1"));
    // Text that is no number counts as zero.
    EXPECT_EQ("0.00", Builder::minutesToSeconds("x"));
    EXPECT_EQ("0.01", Builder::secondsToMinutes("1.00"));
    EXPECT_EQ("1.50", Builder::secondsToMinutes("90"));
}
}  // namespace
