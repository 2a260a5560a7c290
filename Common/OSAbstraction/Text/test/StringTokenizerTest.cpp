/*
 * Checks how a text is cut into tokens and the separator runs around them, and how tokens are then
 * read as integers, doubles, fixed-point numbers or quoted texts. Tokens are reached by index, or
 * in order through a cursor that the Next reads move on. The tests of the split compare whole
 * lists collected by two helpers; the tests of the number reads make a tokenizer with the wanted
 * text as token 0. What a failed read leaves in its output differs from one reader to the next, so
 * the tables pin down the value as well as the result.
 */
#include "StringTokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FixedPoint.h"

namespace
{
using Texts = std::vector<std::string>;

// Collects the tokens through GetString, which keeps embedded zero bytes, and expects success for
// each index below Count.
Texts tokensOf(const StringTokenizer& tokenizer)
{
    Texts tokens;
    for (unsigned i = 0; i < tokenizer.Count(); ++i)
    {
        std::string token;
        EXPECT_TRUE(tokenizer.GetString(i, token));
        tokens.push_back(token);
    }
    return tokens;
}

// There is one run more than there are tokens: before the first, between neighbours and after the
// last, with empty runs included. Without tokens, run 0 tells a text made of separators, which
// gives one run, from an empty text, which gives an empty list.
Texts separatorsOf(const StringTokenizer& tokenizer)
{
    Texts separators;
    if (tokenizer.Count() > 0 || tokenizer.SeparatorAt(0)[0] != '\0')
        for (unsigned i = 0; i <= tokenizer.Count(); ++i)
            separators.push_back(tokenizer.SeparatorAt(i));
    return separators;
}

// A tokenizer whose token 0 is the text (blank and comma as separators); for an empty text the empty
// first token of "," in mode 1.
StringTokenizer oneToken(const std::string& token)
{
    // An empty text has no tokens at all, so an empty token has to come from a lone comma, which
    // in mode 1 has an empty token on each side.
    return token.empty() ? StringTokenizer(",", 1) : StringTokenizer(token);
}
// The value a failed read of an empty token leaves alone.
constexpr int kUntouched = 777;

template <typename T>
struct IntegerCase {
    std::string token;
    bool decimalOnly;
    bool result;
    T value;
};

// Reads each case's token with read, or with readDecimal for a decimal-only case, into a value that
// starts as kUntouched.
template <typename T>
void ExpectIntegerReads(const std::vector<IntegerCase<T>>& cases, bool (StringTokenizer::*read)(unsigned, T&) const,
                        bool (StringTokenizer::*readDecimal)(unsigned, T&) const)
{
    // The two member pointers let one table serve a reader and its decimal-only partner, for int
    // as well as for unsigned.
    for (const IntegerCase<T>& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "'" << c.token << "' dec " << c.decimalOnly);
        StringTokenizer tokenizer = oneToken(c.token);
        T value = kUntouched;
        EXPECT_EQ((tokenizer.*(c.decimalOnly ? readDecimal : read))(0, value), c.result);
        EXPECT_EQ(value, c.value);
    }
}
} // namespace

TEST(StringTokenizerTest, SplitsIntoTokensAndSeparatorRuns)
{
    struct Case {
        std::string text;
        std::string separators;
        int mode;
        Texts tokens;
        Texts separatorRuns;
    };
    // Mode 0 joins neighbouring separators into one run. In mode 1 each separator stands alone and
    // has a token on both sides, maybe an empty one: "a , b" has three separators and so four
    // tokens, and twelve commas give thirteen empty tokens. An empty text has no tokens in either
    // mode.
    const Case cases[] = {
        {"a b", " ,", 0, {"a", "b"}, {"", " ", ""}},
        {"  a", " ,", 0, {"a"}, {"  ", ""}},
        {"a,,b", " ,", 0, {"a", "b"}, {"", ",,", ""}},
        {"a,,b", " ,", 1, {"a", "", "b"}, {"", ",", ",", ""}},
        {",a", " ,", 1, {"", "a"}, {"", ",", ""}},
        {"a,", " ,", 1, {"a", ""}, {"", ",", ""}},
        {"a , b", " ,", 1, {"a", "", "", "b"}, {"", " ", ",", " ", ""}},
        {"a , b", " ,", 0, {"a", "b"}, {"", " , ", ""}},
        {"f(1, 2)", " (),", 0, {"f", "1", "2"}, {"", "(", ", ", ")"}},
        {"a b ", " ,", 0, {"a", "b"}, {"", " ", " "}},
        {"  ", " ,", 0, {}, {"  "}},
        {"", " ,", 0, {}, {}},
        {"", " ,", 1, {}, {}},
        {",,,,", " ,", 1, {"", "", "", "", ""}, {"", ",", ",", ",", ",", ""}},
        {",,,,,,,,,,,,", ",", 1, Texts(13, ""), [] { Texts runs(14, ","); runs.front() = runs.back() = ""; return runs; }()},
        {"abc", "", 0, {"abc"}, {"", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "'" << c.text << "' mode " << c.mode);
        StringTokenizer tokenizer(c.text, c.separators, c.mode);
        EXPECT_EQ(tokenizer.Count(), c.tokens.size());
        EXPECT_EQ(tokensOf(tokenizer), c.tokens);
        EXPECT_EQ(separatorsOf(tokenizer), c.separatorRuns);
    }
}

TEST(StringTokenizerTest, KeepsQuotedPartsTogether)
{
    struct Case {
        std::string text;
        int mode;
        Texts tokens;
    };
    // Separators inside quotes do not split, and the quotes stay in the token. A quote of the
    // other kind inside is plain text, so the apostrophe in "it's" opens nothing. A quote that is
    // not closed reaches to the end of the text. In mode 2 both texts stay one token.
    const Case cases[] = {
        {"a \"b c\" d", 0, {"a", "\"b c\"", "d"}},
        {"say \"it's fine\"", 0, {"say", "\"it's fine\""}},
        {"\"it's\",x", 0, {"\"it's\"", "x"}},
        {"'say \"hi\" now' x", 0, {"'say \"hi\" now'", "x"}},
        {"\"a 'b c' d\" e", 0, {"\"a 'b c' d\"", "e"}},
        {"x\"a b\"y z", 0, {"x\"a b\"y", "z"}},
        {"'abc def", 0, {"'abc def"}},
        {"'abc", 1, {"'abc"}},
        {"a,,'b c", 1, {"a", "'b c"}},
        {"\"", 0, {"\""}},
        {"a \"", 0, {"a", "\""}},
        {"\"\" ''", 0, {"\"\"", "''"}},
        {"\"it's\" 'x'", 2, {"\"it's\" 'x'"}},
        {"\"a 'b' c\"", 2, {"\"a 'b' c\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "'" << c.text << "' mode " << c.mode);
        StringTokenizer tokenizer(c.text, c.mode);
        EXPECT_EQ(tokensOf(tokenizer), c.tokens);
        EXPECT_EQ(separatorsOf(tokenizer).size(), c.tokens.size() + 1);
    }
}

TEST(StringTokenizerTest, QuotedPartInsideTheSeparatorsWhenTheQuoteIsASeparator)
{
    // Because the quote itself is a separator here, the whole quoted part goes into the run
    // between a and d and does not become a token.
    StringTokenizer tokenizer("a 'b c' d", " '");
    EXPECT_EQ(tokensOf(tokenizer), (Texts{"a", "d"}));
    EXPECT_EQ(separatorsOf(tokenizer), (Texts{"", " 'b c' ", ""}));
}

TEST(StringTokenizerTest, EmbeddedZeroStaysInItsToken)
{
    // The explicit length keeps the zero byte in the text. GetString hands over all three
    // characters of token 0, while At returns a C string that ends at the zero.
    StringTokenizer tokenizer(std::string("a\0b c", 5));
    EXPECT_EQ(tokensOf(tokenizer), (Texts{std::string("a\0b", 3), "c"}));
    EXPECT_STREQ(tokenizer.At(0), "a");
    int value = 5;
    // The literal is split in two because "\03" would be read as one octal escape. The read stops
    // at the zero byte: it stores 12 and reports false because a character is left over.
    StringTokenizer number(std::string("12\0" "3", 4));
    EXPECT_FALSE(number.GetInt(0, value));
    EXPECT_EQ(value, 12);
}

TEST(StringTokenizerTest, IndexOutOfRangeGivesEmptyTextsAndFalse)
{
    StringTokenizer tokenizer("a b");
    EXPECT_STREQ(tokenizer.At(2), "");
    EXPECT_STREQ(tokenizer.At(UINT_MAX), "");
    // Two tokens have runs 0 to 2, so run 2 exists and is empty, while run 3 is out of range. Both
    // give an empty text.
    EXPECT_STREQ(tokenizer.SeparatorAt(2), "");
    EXPECT_STREQ(tokenizer.SeparatorAt(3), "");
    std::string out = "old";
    // An index out of range clears the string output, while the integer read below leaves its
    // value alone.
    EXPECT_FALSE(tokenizer.GetString(2, out));
    EXPECT_EQ(out, "");
    int value = 7;
    EXPECT_FALSE(tokenizer.GetInt(2, value));
    EXPECT_EQ(value, 7);

    StringTokenizer empty("");
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_STREQ(empty.At(0), "");
    EXPECT_STREQ(empty.SeparatorAt(0), "");
    EXPECT_TRUE(empty.AtEnd());
    // Even on an empty text the failed read moves the cursor, from 0 to 1.
    EXPECT_FALSE(empty.NextInt(value));
    EXPECT_EQ(empty.GetCursor(), 1u);
    EXPECT_EQ(value, 7);
}

TEST(StringTokenizerTest, ReadsSignedIntegers)
{
    // A false result still stores what could be read: 12 from 12abc, or the nearest limit when out
    // of range. With 0x, up to 32 bits are taken as a bit pattern, so 0xFFFFFFFF is -1; with 0X,
    // 0X80000000 counts as too large. A leading zero means octal, 010 being 8, except in the
    // decimal read, which gives 10 and stops 0x10 at the x. An empty token changes nothing.
    ExpectIntegerReads<int>({
        {"12", false, true, 12},
        {"-12", false, true, -12},
        {"+12", false, true, 12},
        {"12abc", false, false, 12},
        {"abc", false, false, 0},
        {"0x80000000", false, true, INT_MIN},
        {"0xFFFFFFFF", false, true, -1},
        {"0x100000000", false, false, -1},
        {"-0x10", false, true, -16},
        {"0X10", false, true, 16},
        {"0X80000000", false, false, INT_MAX},
        {"010", false, true, 8},
        {"010", true, true, 10},
        {"0x10", true, false, 0},
        {"2147483647", false, true, INT_MAX},
        {"2147483648", false, false, INT_MAX},
        {"2147483648", true, false, INT_MAX},
        {"4294967296", false, false, INT_MAX},
        {"-2147483648", false, true, INT_MIN},
        {"-2147483649", true, false, INT_MIN},
        {"99999999999999999999999999", false, false, INT_MAX},
        {"-99999999999999999999999999", false, false, INT_MIN},
        {std::string(400, '7'), false, false, INT_MAX},
        {std::string("12\0" "3", 4), false, false, 12},
        {std::string("12\0" "3", 4), true, false, 12},
        {"", false, false, kUntouched},
        {"", true, false, kUntouched},
    }, &StringTokenizer::GetInt, &StringTokenizer::GetIntDec);
}

TEST(StringTokenizerTest, ReadsUnsignedIntegers)
{
    // A minus sign gives false even for -0. The value may still be stored wrapped: -5 becomes
    // 4294967296 - 5 = 4294967291.
    ExpectIntegerReads<unsigned>({
        {"12", false, true, 12},
        {"4294967295", false, true, UINT_MAX},
        {"4294967296", false, false, UINT_MAX},
        {"4294967296", true, false, UINT_MAX},
        {"18446744073709551615", false, false, UINT_MAX},
        {"0xFFFFFFFF", false, true, UINT_MAX},
        {"0x10", false, true, 16},
        {"0x10", true, false, 0},
        {"010", false, true, 8},
        {"010", true, true, 10},
        {"-1", false, false, UINT_MAX},
        {"-5", true, false, 4294967291u},
        {"-0", false, false, 0},
        {"-4294967296", false, false, UINT_MAX},
        {"7x", false, false, 7},
        {"x", false, false, 0},
        {std::string(400, '7'), false, false, UINT_MAX},
        {std::string("12\0" "3", 4), false, false, 12},
        {std::string("12\0" "3", 4), true, false, 12},
        {"", false, false, kUntouched},
        {"", true, false, kUntouched},
    }, &StringTokenizer::GetUnsigned, &StringTokenizer::GetUnsignedDec);
    // A minus after white space is still a negative number.
    StringTokenizer spaced("a; -5", ";");
    // With the semicolon as the sole separator, token 1 is " -5" and keeps its leading blank, so
    // looking at the first character alone would miss the minus.
    unsigned value = 0;
    EXPECT_FALSE(spaced.GetUnsigned(1, value));
}

TEST(StringTokenizerTest, ReadsDoubles)
{
    struct Case {
        std::string token;
        bool result;
        double value;
    };
    const double untouched = 777.0;
    // A token refused as a double leaves the value of an integer read: 1.5x and 1e999 both give 1,
    // and 400 nines give INT_MAX. Infinity and not-a-number texts are refused with 0. An empty
    // token leaves the value alone.
    const Case cases[] = {
        {"3", true, 3.0},
        {"1.5", true, 1.5},
        {"-2.5e3", true, -2500.0},
        {".25", true, 0.25},
        {"0x10", true, 16.0},
        {"0x1A", true, 26.0},
        {"1.5x", false, 1.0},
        {"1e999", false, 1.0},
        {"-1e999", false, -1.0},
        {"abc", false, 0.0},
        {"inf", false, 0.0},
        {"nan", false, 0.0},
        {"1,5", true, 1.0},  // the comma separates: only "1" is the token
        {std::string("1.5\0", 4), false, 1.0},
        {std::string(400, '9'), false, INT_MAX},
        {"", false, untouched},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "'" << c.token << "'");
        StringTokenizer tokenizer = oneToken(c.token);
        double value = untouched;
        EXPECT_EQ(tokenizer.GetDouble(0, value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST(StringTokenizerTest, ReadsFixedPointNumbers)
{
    struct Case {
        std::string token;
        bool result;
        const char* printed;
    };
    // Unlike the integer and double reads, this one is all or nothing: a refused token leaves the
    // number at its start value, 9.9. Ten decimals are refused even when the last one is 0.
    const Case cases[] = {
        {"1.50", true, "1.50"},  {"-0.5", true, "-0.5"}, {"0x10", true, "16.0"}, {"7", true, "7.0"},
        {"1.2.3", false, "9.9"}, {"abc", false, "9.9"},  {"1e3", false, "9.9"},  {"", false, "9.9"},
        {"1.1234567890", false, "9.9"}, {"2147483648.5", false, "9.9"}, {std::string("1.5\0", 4), false, "9.9"},
        {std::string(400, '1'), false, "9.9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        StringTokenizer tokenizer = oneToken(c.token);
        FixedPoint number(9, 9, 1);
        EXPECT_EQ(tokenizer.GetFixedPoint(0, number), c.result);
        EXPECT_STREQ(number.toString(), c.printed);
    }
}

TEST(StringTokenizerTest, ReadsQuotedTexts)
{
    struct Case {
        std::string text;
        bool result;
        std::string out;
    };
    // The token needs the same quote character at both ends and at least two characters, so a lone
    // quote fails. On failure the output holds an error text, not its old content, so callers have
    // to look at the result first.
    const Case cases[] = {
        {"\"x\"", true, "x"},
        {"'x'", true, "x"},
        {"\"\"", true, ""},
        {"''", true, ""},
        {"\"a b\"", true, "a b"},
        {"x", false, "error: string not correctly quoted"},
        {"\"", false, "error: string not correctly quoted"},
        {"\"x'", false, "error: string not correctly quoted"},
        {"'x\"", false, "error: string not correctly quoted"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        StringTokenizer tokenizer(c.text);
        ASSERT_EQ(tokenizer.Count(), 1u);
        std::string out = "old";
        EXPECT_EQ(tokenizer.GetQuoted(0, out), c.result);
        EXPECT_EQ(out, c.out);
    }
    StringTokenizer tokenizer("\"x\"");
    std::string out;
    // The text has one token, so index 1 is out of range and gives a different error text from bad
    // quoting.
    EXPECT_FALSE(tokenizer.GetQuoted(1, out));
    EXPECT_EQ(out, "error: wrong index");
}

TEST(StringTokenizerTest, CursorReadsMoveOnWhetherOrNotTheyRead)
{
    // Each read below takes the next of the nine tokens in turn. The x is no integer and -3 no
    // unsigned number, yet both are passed over, which keeps the later reads in step.
    StringTokenizer tokenizer("7 x 2.5 0x10 -3 1.25 \"q\" w z");
    int integer = 0;
    unsigned unsignedValue = 0;
    double real = 0.0;
    FixedPoint number;
    std::string text;
    EXPECT_TRUE(tokenizer.NextInt(integer));
    EXPECT_EQ(integer, 7);
    EXPECT_FALSE(tokenizer.NextIntDec(integer));
    EXPECT_EQ(tokenizer.GetCursor(), 2u);
    EXPECT_TRUE(tokenizer.NextDouble(real));
    EXPECT_EQ(real, 2.5);
    EXPECT_TRUE(tokenizer.NextUnsigned(unsignedValue));
    EXPECT_EQ(unsignedValue, 16u);
    EXPECT_FALSE(tokenizer.NextUnsignedDec(unsignedValue));
    EXPECT_TRUE(tokenizer.NextFixedPoint(number));
    EXPECT_STREQ(number.toString(), "1.25");
    EXPECT_TRUE(tokenizer.NextQuoted(text));
    EXPECT_EQ(text, "q");
    EXPECT_TRUE(tokenizer.NextString(text));
    EXPECT_EQ(text, "w");
    EXPECT_FALSE(tokenizer.AtEnd());
    EXPECT_STREQ(tokenizer.Next(), "z");
    EXPECT_TRUE(tokenizer.AtEnd());
    // Reads past the end move the cursor too: nine tokens and two further reads leave it at 11.
    EXPECT_STREQ(tokenizer.Next(), "");
    EXPECT_FALSE(tokenizer.NextString(text));
    EXPECT_EQ(tokenizer.GetCursor(), 11u);

    tokenizer.SetCursor(1);
    EXPECT_STREQ(tokenizer.Next(), "x");
    // Splitting a new text replaces the tokens and sets the cursor back to 0.
    tokenizer.Tokenize("a,b", ",", 0);
    EXPECT_EQ(tokenizer.GetCursor(), 0u);
    EXPECT_EQ(tokensOf(tokenizer), (Texts{"a", "b"}));
}

TEST(StringTokenizerTest, FindsAndEditsSeparators)
{
    // The runs are "", "(", ", " and ")". FindSeparator returns the index of the first run at or
    // after the start index that holds the character, or -1, so the opening bracket in run 1 is
    // not found from 2 on.
    StringTokenizer tokenizer("f(1, 2)", " (),");
    EXPECT_EQ(tokenizer.FindSeparator(',', 0), 2);
    EXPECT_EQ(tokenizer.FindSeparator(' ', 2), 2);
    EXPECT_EQ(tokenizer.FindSeparator('(', 2), -1);
    EXPECT_EQ(tokenizer.FindSeparator(')', 3), 3);
    EXPECT_EQ(tokenizer.FindSeparator(')', 4), -1);
    EXPECT_EQ(tokenizer.FindSeparator('x', 0), -1);

    // Takes the character out of the stored runs without splitting again: run 2 changes from ", "
    // to "," and the tokens stay as they are. A run that loses its last character remains as an
    // empty one, so the indexes do not move.
    tokenizer.RemoveFromSeparators(' ');
    EXPECT_EQ(separatorsOf(tokenizer), (Texts{"", "(", ",", ")"}));
    tokenizer.RemoveFromSeparators(')');
    EXPECT_EQ(separatorsOf(tokenizer), (Texts{"", "(", ",", ""}));
    EXPECT_EQ(tokensOf(tokenizer), (Texts{"f", "1", "2"}));
    EXPECT_EQ(tokenizer.FindSeparator(')', 0), -1);
}

TEST(StringTokenizerTest, CopiesAreIndependent)
{
    StringTokenizer original("a b");
    StringTokenizer copy(original);
    // Splitting the original again must not reach the copy, which has to hold its own tokens; the
    // assignment after it then replaces them.
    original.Tokenize("x", " ", 0);
    EXPECT_EQ(tokensOf(copy), (Texts{"a", "b"}));
    copy = original;
    EXPECT_EQ(tokensOf(copy), (Texts{"x"}));
}
