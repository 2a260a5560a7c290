/*
 * Checks conversions between numbers and text, and a few string helpers, by comparing exact
 * results. Functions that can refuse their input answer a bool and write through a reference
 * parameter, so both are checked. Larger sets of inputs sit in tables whose loops attach the row
 * to a failure. Where a decimal point or digit grouping could depend on the global locale, a
 * scoped object swaps that locale and its destructor puts it back, so later tests in the same
 * process are unaffected.
 */
#include "TextHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <locale>
#include <string>

#include "GuiString.h"

namespace
{
// Makes the global C++ locale one with a decimal comma and thousands grouping while it lives.
class CommaLocale
{
public:
    // The new locale takes ownership of the facet through its reference count, so nothing here
    // deletes it. std::locale::global answers the locale it replaces, which is kept for the
    // destructor.
    CommaLocale() : previous(std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation))) {}
    ~CommaLocale() { std::locale::global(previous); }

private:
    struct CommaPunctuation : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // Grouping sizes are char values, not digits: the byte 3 makes groups of three, so a
        // stream using this locale prints 1234567 as 1.234.567.
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous;
};
} // namespace

TEST(TextHelperTest, NumbersToText)
{
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(UIntToString(UINT_MAX), "4294967295");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(Int64ToString(INT64_MAX), "9223372036854775807");
    // Only the low 16 bits are kept: 0x12345 loses its leading 1.
    EXPECT_EQ(UInt16ToHexString(0x12345), "0x2345");
    EXPECT_EQ(UInt16ToHexString(0xA), "0x000a");
    EXPECT_EQ(UInt32ToHexString(0xABC), "0x00000abc");
    EXPECT_EQ(UInt32ToHexString(0x88888888), "0x88888888");
    EXPECT_EQ(SecondsToTimeString(3725), "01:02:05");
    EXPECT_EQ(SecondsToTimeString(0), "00:00:00");
    EXPECT_EQ(SecondsToTimeString(360000), "100:00:00");
    // Hours neither wrap at a day nor stop at two digits: 4294967295 s is 1193046 h (4294965600 s)
    // with 1695 s left, which is 28 min 15 s.
    EXPECT_EQ(SecondsToTimeString(UINT_MAX), "1193046:28:15");
}

TEST(TextHelperTest, CaseMappingTouchesOnlyLetters)
{
    // The trailing byte is above 0x7F and must come back unchanged; only ASCII letters are mapped.
    EXPECT_EQ(ToUpper("abc-XYZ 09\xe4"), "ABC-XYZ 09\xe4");
    EXPECT_EQ(ToLower("abc-XYZ 09\xc4"), "abc-xyz 09\xc4");
    // The explicit length keeps the embedded NUL in the string, so mapping has to go on past it.
    EXPECT_EQ(ToUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(ToLower(""), "");
}

TEST(TextHelperTest, TextToIntegers)
{
    struct Case {
        std::string text;
        bool result;
        int value;
    };
    // Leading blanks and a sign are accepted, and parsing ends at the first character that is no
    // digit, an embedded NUL included. The literal "12\0" "34" is split because \034 would be read
    // as one octal escape.
    const Case intCases[] = {
        {"42", true, 42},
        {"  -42xyz", true, -42},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {std::string("12\0" "34", 5), true, 12},
        {"+7", true, 7},
    };
    for (const Case& c : intCases)
    {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(TextToInt(GuiString(c.text), value), c.result);
        EXPECT_EQ(value, c.value);
    }
    const std::string refused[] = {"", "abc", " ", "2147483648", "-2147483649", std::string(300, '9'),
                                   std::string("\0" "12", 3)};
    for (const std::string& text : refused)
    {
        SCOPED_TRACE(text);
        int value = 0;
        EXPECT_FALSE(TextToInt(GuiString(text), value));
        unsigned unsignedValue = 0;
        // Some refused texts, such as 2147483648, fit an unsigned. The appended digits push those
        // out of range too, and turn the empty text into 9999999999, which is above 4294967295.
        EXPECT_FALSE(TextToUnsigned(GuiString(text + "9999999999"), unsignedValue));
    }
    unsigned value = 0;
    EXPECT_TRUE(TextToUnsigned(GuiString("4294967295"), value));
    EXPECT_EQ(value, UINT_MAX);
    EXPECT_FALSE(TextToUnsigned(GuiString("4294967296"), value));
    EXPECT_FALSE(TextToUnsigned(GuiString(""), value));
}

TEST(TextHelperTest, TextToDouble)
{
    // The global locale has a decimal comma here, yet the point must stay the separator: "1,5" is
    // read up to the comma and gives 1.0.
    CommaLocale commaLocale;
    struct Case {
        std::string text;
        bool result;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},     {" -2.25e2x", true, -225.0}, {"1,5", true, 1.0},
        {"", false, 0.0},       {"x", false, 0.0},           {"1e999", false, 0.0},
        {".", false, 0.0},      {std::string("2.5\0" "9", 5), true, 2.5},  {std::string(400, '9'), false, 0.0},
        {std::string("\0" "1", 2), false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        double value = 0.0;
        EXPECT_EQ(TextToDouble(GuiString(c.text), value), c.result);
        // After a refusal the output value is left open; the 0.0 in those rows is not compared.
        if (c.result)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(TextHelperTest, IntegersToAlignedText)
{
    GuiString text("old");
    EXPECT_TRUE(IntToText(5, text, 3));
    EXPECT_EQ(text.getText(), "  5");
    // The width is a minimum: shorter text is padded with blanks on the left, longer text is never
    // cut.
    EXPECT_TRUE(IntToText(-12, text, 1));
    EXPECT_EQ(text.getText(), "-12");
    EXPECT_TRUE(IntToText(-12, text, 0));
    EXPECT_EQ(text.getText(), "-12");
    EXPECT_TRUE(UIntToText(4294967295u, text, 12));
    EXPECT_EQ(text.getText(), "  4294967295");
    // Set before the last conversion to show that no thousands separators get in.
    CommaLocale commaLocale;
    EXPECT_TRUE(IntToText(1234567, text, 0));
    EXPECT_EQ(text.getText(), "1234567");
}

TEST(TextHelperTest, DoubleToText)
{
    CommaLocale commaLocale;
    struct Case {
        double value;
        int decimals;
        unsigned maxWidth;
        bool trimZeros;
        const char* text;
    };
    // maxWidth 0 means no limit. Otherwise decimals are cut, not rounded, to fit: 123.456 at width
    // 5 gives 123.4, and at width 4 the bare point goes as well. The minus sign is not counted,
    // and whole digits stay even when they exceed the width. Rounding to the requested decimals
    // takes exact ties to the even digit (0.5 gives 0, 1.5 gives 2), and a result of zero loses
    // its minus sign. Trimming removes zeros only after the point, so 100 stays 100.
    const Case cases[] = {
        {123.456, 3, 5, false, "123.4"},
        {123.456, 3, 4, false, "123"},
        {-123.456, 3, 5, false, "-123.4"},
        {123.456, 3, 2, false, "123"},
        {123.456, 3, 0, false, "123.456"},
        {123.456, 0, 2, false, "123"},
        {12345.678, 2, 3, false, "12345"},
        {1.25, 2, 3, false, "1.2"},
        {-0.0001, 2, 0, true, "0"},
        {-0.0001, 2, 0, false, "0.00"},
        {-0.4, 0, 0, false, "0"},
        {2.5, 3, 0, true, "2.5"},
        {2.0, 3, 0, true, "2"},
        {10.0, 1, 0, true, "10"},
        {100.0, 0, 0, true, "100"},
        {0.5, 0, 0, false, "0"},
        {1.5, 0, 0, false, "2"},
        {1234567.5, 1, 0, false, "1234567.5"},
        {1.0 / 3.0, 6, 0, false, "0.333333"},
        {-2.5, 1, 0, false, "-2.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " " << c.decimals << " " << c.maxWidth << " " << c.trimZeros);
        GuiString text("old");
        EXPECT_TRUE(DoubleToText(c.value, text, c.decimals, c.maxWidth, c.trimZeros));
        EXPECT_EQ(text.getText(), c.text);
    }
}

TEST(TextHelperTest, GuiStringHoldsItsText)
{
    GuiString empty;
    EXPECT_EQ(empty.getText(), "");
    GuiString fromPointer(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromPointer.getText(), "");
    GuiString text("abc");
    // The copy must hold its own text, since the source is changed before the copy is read.
    GuiString copy(text);
    text.setText("x");
    EXPECT_EQ(copy.getText(), "abc");
    copy = text;
    EXPECT_EQ(copy.getText(), "x");
}

TEST(TextHelperTest, ExtractBetweenMarkers)
{
    // The first start marker wins, a missing end marker takes the rest of the text, and an empty
    // value still counts as found. Without a start marker the output keeps its previous content.
    const struct
    {
        const char* text;
        const char* start;
        const char* end;
        bool found;
        const char* out;
    } cases[] = {
        {"REV=A.01.02,OPT=X", "REV=", ",", true, "A.01.02"},
        {"REV=A.01.02", "REV=", ",", true, "A.01.02"},
        {"A=1,REV=,B=2", "REV=", ",", true, ""},
        {"X=1,REV=2,REV=3", "REV=", ",", true, "2"},
        {"OPT=X", "REV=", ",", false, "unchanged"},
        {"", "REV=", ",", false, "unchanged"},
    };
    for (const auto& each : cases)
    {
        std::string out = "unchanged";
        EXPECT_EQ(each.found, ExtractBetween(each.text, out, each.start, each.end)) << each.text;
        EXPECT_EQ(each.out, out) << each.text;
    }
}

TEST(TextHelperTest, JoinArgumentsTurnsDoubledApostrophesIntoQuotes)
{
    const char* arguments[] = {"PPMP:DIVO", "''text''", "it's", "'''"};
    // Apostrophes pair up from the left: three become a quote followed by one apostrophe, and a
    // single one stays. Arguments are joined by one blank, and the old text is replaced.
    std::string text = "old";
    JoinArguments(4, arguments, text);
    EXPECT_EQ("PPMP:DIVO \"text\" it's \"'", text);
    // A count of 0 still clears the text left by the previous call.
    JoinArguments(0, arguments, text);
    EXPECT_EQ("", text);
}
