/*
 * Checks the text helpers of the data files on two sides: escaping of the markup characters, and
 * numbers turned to text and back. Each test feeds a table of literal pairs to the static
 * functions, so the tables are the exact contract a change has to keep. The locale test swaps the
 * global locale of the whole program and puts it back at its end.
 */
#include "DataFileText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>

// Each row is used in both directions, so a pair has to be an exact inverse. Decoding the
// ampersand first would turn "&amp;lt;" into "&lt;" and then into "<", which loses the text
// "&lt;".
TEST(DataFileTextTest, EscapesInOrderAndUnescapesTheAmpersandLast)
{
    const struct
    {
        std::string plain;
        std::string escaped;
    } cases[] = {
        {"a<b & \"c\">", "a&lt;b &amp; &quot;c&quot;&gt;"},
        {"&lt;", "&amp;lt;"},
        {"&amp;", "&amp;amp;"},
        {"&&quot;", "&amp;&amp;quot;"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(DataFileText::Escape(entry.plain), entry.escaped) << entry.plain;
        EXPECT_EQ(DataFileText::Unescape(entry.escaped), entry.plain) << entry.escaped;
    }
    // A decoded ampersand never starts another entity.
    EXPECT_EQ(DataFileText::Unescape("&amp;quot;"), "&quot;");
    // One call removes one level: the first "&amp;" becomes "&", and the "amp;lt;" behind it is
    // left as plain text.
    EXPECT_EQ(DataFileText::Unescape("&amp;amp;lt;"), "&amp;lt;");
    // Unknown entities stay as they are.
    EXPECT_EQ(DataFileText::Unescape("&apos;&#60;"), "&apos;&#60;");
}

// A decimal comma in the program's global locale must not reach the files.
struct CommaPoint : std::numpunct<char>
{
    // Replaces just the decimal point; the other rules of the facet stay those of the base class.
    char do_decimal_point() const override { return ','; }
};

TEST(DataFileTextTest, NumbersAreWrittenAndReadInTheClassicFormWhateverTheLocale)
{
    // The new locale takes ownership of the facet, so it needs no delete. The call returns the
    // locale that was in force, which is kept for the end of the test.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const struct
    {
        double value;
        std::string text;
    } written[] = {
        {0.1, "0.1"}, {2.5, "2.5"}, {1234567.0, "1.23457e+06"}, {100000.0, "100000"}, {1e-5, "1e-05"},
        {-0.0, "-0"}, {123456.7, "123457"},
    };
    for (const auto& entry : written)
        EXPECT_EQ(DataFileText::SixDigits(entry.value), entry.text) << entry.value;
    // Nine digits survive here, where the six-digit form would round to 0.123457.
    EXPECT_EQ(DataFileText::ExactDigits(0.123456789), "0.123456789");
    EXPECT_EQ(DataFileText::ExactDigits(2.5), "2.5");
    EXPECT_EQ(DataFileText::LeadingDouble(" 2.5e3x"), 2500.0);
    // Reading stops at the comma although the global locale now calls it the decimal point; taking
    // it as one would give 2.5.
    EXPECT_EQ(DataFileText::LeadingDouble("2,5"), 2.0);
    // Reached even after a failed check, since EXPECT does not leave the test. Without it the
    // tests that follow would run with the comma.
    std::locale::global(previous);
}

TEST(DataFileTextTest, LeadingNumbersReadAsTheCLibraryDoes)
{
    const struct
    {
        const char* text;
        int32_t asInt;
        // A negative number wraps modulo 2^32, so -7 gives 4294967296 - 7 = 4294967289, while a
        // number beyond the range gives the maximum, whatever its sign.
        uint32_t asUInt;
        double asDouble;
    } cases[] = {
        {"42", 42, 42u, 42.0},
        {"  -7abc", -7, 4294967289u, -7.0},
        {"+3", 3, 3u, 3.0},
        {"x1", 0, 0u, 0.0},
        {"", 0, 0u, 0.0},
        {"1e", 1, 1u, 1.0},
        {".5", 0, 0u, 0.5},
        {"4294967295", std::numeric_limits<int32_t>::max(), 4294967295u, 4294967295.0},
        {"99999999999999999999999", std::numeric_limits<int32_t>::max(), std::numeric_limits<uint32_t>::max(),
         1e23},
        {"-99999999999", std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max(), -99999999999.0},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(DataFileText::LeadingInt(entry.text), entry.asInt) << entry.text;
        EXPECT_EQ(DataFileText::LeadingUInt(entry.text), entry.asUInt) << entry.text;
        EXPECT_DOUBLE_EQ(DataFileText::LeadingDouble(entry.text), entry.asDouble) << entry.text;
    }
    // What the writer gives for values that are not finite reads back as such.
    EXPECT_EQ(DataFileText::LeadingDouble(DataFileText::SixDigits(-INFINITY)), -INFINITY);
    // NaN compares unequal even to itself, so equality cannot be used here.
    EXPECT_TRUE(std::isnan(DataFileText::LeadingDouble(DataFileText::SixDigits(NAN))));
}
