/*
 * Pins down the behaviour of FixedPoint, a decimal number kept as a 32-bit integer part, a 32-bit
 * fraction and a count of decimals, with a double beside them. The tests enter numbers as text,
 * parts, doubles or bytes, then compare the stored parts and the printed text. Digits that do not
 * fit are cut, and results beyond 32 bits end at the nearest limit with a flag and a trace line.
 * Most tests are tables run in a loop, where SCOPED_TRACE or a streamed message names the failing
 * case.
 */
#include "FixedPoint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AsyncTraceLines.h"

namespace
{
// Takes the level-1 lines of the scope "FixedPointWarning" for the calling block while it lives; with
// the scope left off it only checks that no line arrives.
class WarningLines : public AsyncTraceLines
{
public:
    // Without the scope the mask is 0, so a test can show that a result does not depend on tracing
    // being switched on.
    explicit WarningLines(bool scopeOn = true)
        : AsyncTraceLines({"FixedPointWarning"}, scopeOn ? TraceScope::ASYNC | TraceScope::LEVEL1 : 0u)
    {
    }
};

// Expected state of a number. The fraction counts units of the last decimal, so 1.050 is {1, 50,
// 3}. Both parts carry the sign, which lets -0.5 keep its minus as {0, -5, 1} although its integer
// part is 0. Decimals of -1 mean that the count is undefined.
struct Parts {
    int32_t integer;
    int32_t fraction;
    int32_t decimals;
};

// Reads the integer part through getRawAt(0), since scaling by 10^0 cuts off the whole fraction.
void expectParts(const FixedPoint& number, Parts expected)
{
    EXPECT_EQ(number.getRawAt(0), expected.integer);
    EXPECT_EQ(number.getFraction(), expected.fraction);
    EXPECT_EQ(number.getDecimals(), expected.decimals);
}
} // namespace

TEST(FixedPointTest, ParsesTextKeepingItsDecimals)
{
    struct Case {
        const char* text;
        Parts parts;
        const char* printed;
    };
    // Either side of the point may be empty, but not both. A hexadecimal integer is accepted, so
    // 0x10 gives 16. Printing puts at least one decimal, which is why 3 comes out as 3.0 although
    // its count of decimals is 0.
    const Case cases[] = {
        {"1.050", {1, 50, 3}, "1.050"},  {"-1.25", {-1, -25, 2}, "-1.25"}, {"-0.5", {0, -5, 1}, "-0.5"},
        {".5", {0, 5, 1}, "0.5"},        {"3", {3, 0, 0}, "3.0"},          {"3.", {3, 0, 0}, "3.0"},
        {"0x10", {16, 0, 0}, "16.0"},    {"-7", {-7, 0, 0}, "-7.0"},       {"0.000000001", {0, 1, 9}, "0.000000001"},
        {"2147483647.999999999", {INT32_MAX, 999999999, 9}, "2147483647.999999999"},
        {"-2147483648.5", {INT32_MIN, -5, 1}, "-2147483648.5"},
        {" -0.5", {0, -5, 1}, "-0.5"},  // the sign follows the white space that the integer reading skips
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting at 99 shows up an output that the parser fails to write, because no expected
        // part has that value.
        int32_t integer = 99, fraction = 99, decimals = 99;
        ASSERT_TRUE(parseFixedPoint(c.text, integer, fraction, decimals));
        EXPECT_EQ(integer, c.parts.integer);
        EXPECT_EQ(fraction, c.parts.fraction);
        EXPECT_EQ(decimals, c.parts.decimals);
        FixedPoint number(c.text);
        expectParts(number, c.parts);
        EXPECT_STREQ(number.toString(), c.printed);
    }
}

TEST(FixedPointTest, RefusesBadTextAndKeepsTheNumber)
{
    // The elements are std::string with explicit lengths where a zero byte is embedded; a plain
    // literal would end at that byte and the case would test a shorter, valid text.
    const std::string cases[] = {
        "",
        "1.2.3",
        ".",
        "abc",
        "1.x",
        "x.5",
        "1.-5",
        "-.5",
        "2147483648",           // out of the 32-bit range
        "-2147483649.5",        // out of the 32-bit range
        "1.99999999999",        // more decimals than a number holds
        "1.3000000000",         // ten decimals, would wrap as a 32-bit fraction
        "1.12345678901234567890123456789",
        std::string("1\0.5", 4),  // embedded zero in the integer part
        std::string("1.5\0", 4),  // embedded zero in the fraction
        "1 .5",
        "1.+5",  // a sign among the decimals
        "1. 5",  // a blank among the decimals
        ".-5",
        ".+5",
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text);
        // Three different start values prove that a refused text leaves each output alone and does
        // not swap them.
        int32_t integer = 99, fraction = 98, decimals = 7;
        EXPECT_FALSE(parseFixedPoint(text, integer, fraction, decimals));
        EXPECT_EQ(integer, 99);
        EXPECT_EQ(fraction, 98);
        EXPECT_EQ(decimals, 7);
        FixedPoint number(4, 25, 2);
        EXPECT_FALSE(number.fromString(text));
        EXPECT_FALSE(assignFixedPoint(text, number));
        EXPECT_STREQ(number.toString(), "4.25");
        // A constructor has no result to return, so a refused text shows as the default number:
        // zero with undefined decimals.
        FixedPoint fromText(text);
        expectParts(fromText, {0, 0, -1});
    }
}

TEST(FixedPointTest, SetFitsTheFractionToTheDecimals)
{
    struct Case {
        Parts in;
        bool result;
        Parts stored;
    };
    // A fraction with too many digits is cut from the right and reported: 1234 at 2 decimals
    // becomes 12. The fraction takes its sign from a non-zero integer part and keeps its own
    // beside 0. Decimals outside -1 to 9 turn into -1 with a false result. INT32_MIN has no
    // positive counterpart in 32 bits, so beside 5 it becomes INT32_MAX.
    const Case cases[] = {
        {{1, 1234, 2}, false, {1, 12, 2}},  {{1, 5, 2}, true, {1, 5, 2}},     {{-1, 5, 2}, true, {-1, -5, 2}},
        {{1, -5, 2}, true, {1, 5, 2}},      {{0, -5, 1}, true, {0, -5, 1}},   {{3, 7, 0}, false, {3, 0, 0}},
        {{1, 5, 10}, false, {1, 5, -1}},    {{1, 5, -2}, false, {1, 5, -1}},  {{2, 123, -1}, true, {2, 123, -1}},
        {{5, INT32_MIN, -1}, true, {5, INT32_MAX, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.in.integer << " " << c.in.fraction << " " << c.in.decimals);
        FixedPoint number;
        EXPECT_EQ(number.set(c.in.integer, c.in.fraction, c.in.decimals), c.result);
        expectParts(number, c.stored);
    }
}

TEST(FixedPointTest, DigitsCountTheFractionWhenDecimalsAreUndefined)
{
    // With decimals of -1 the digits of the fraction itself are counted, without the sign, and 0
    // counts as one digit.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},         {9, 1},          {10, 2},         {99, 2},
                                                 {100, 3},       {-12345, 5},     {99999999, 8},   {100000000, 9},
                                                 {INT32_MAX, 9}, {INT32_MIN + 1, 9}};
    for (auto [fraction, digits] : cases)
        EXPECT_EQ(FixedPoint(0, fraction, -1).digits(), digits) << fraction;
    // Once decimals are set they are the answer, however short the fraction is: 5 at 3 decimals
    // stands for .005 and gives 3.
    EXPECT_EQ(FixedPoint(1, 5, 3).digits(), 3);
    EXPECT_EQ(FixedPoint(1).digits(), 0);
}

TEST(FixedPointTest, DefaultNumberIsZeroWithUndefinedDecimals)
{
    FixedPoint number;
    expectParts(number, {0, 0, -1});
    EXPECT_EQ(number.digits(), 1);
    EXPECT_STREQ(number.toString(), "0.0");
    EXPECT_EQ(number.toDouble(), 0.0);
}

TEST(FixedPointTest, ScalesToIntegersCuttingLowerDigits)
{
    FixedPoint number("1.050");
    // 1.050 times 10^3 is 1050. At one decimal 10.5 is cut to 10, not rounded to 11.
    EXPECT_EQ(number.getRawAt(3), 1050);
    EXPECT_EQ(number.getRawAt(1), 10);
    EXPECT_EQ(number.getRawAt(0), 1);
    EXPECT_EQ(number.getRawAt(5), 105000);
    EXPECT_EQ(number.getRawAt(-1), 0);
    // The fraction alone is rescaled here: .050 is 0 units of 1, 5 units of 0.01 and 500 units of
    // 0.0001.
    EXPECT_EQ(number.getFractionAt(0), 0);
    EXPECT_EQ(number.getFractionAt(2), 5);
    EXPECT_EQ(number.getFractionAt(4), 500);
    EXPECT_EQ(FixedPoint("-12.345").getRawAt(2), -1234);
    // The cut goes towards zero: -12.345 divided by ten gives -1, where rounding down would give
    // -2.
    EXPECT_EQ(FixedPoint("-12.345").getRawAt(-1), -1);
    // An exponent above 9 counts as 9 in each part.
    EXPECT_EQ(FixedPoint(1).getRawAt(12), 1000000000);
    // The fraction 2 already stands at three decimals, so 12 - 3 = 9 powers of ten remain for it:
    // 2 * 10^9 = 2000000000, which still fits 32 bits.
    EXPECT_EQ(FixedPoint("0.002").getRawAt(12), 2000000000);
}

TEST(FixedPointTest, ScalePow10Table)
{
    struct Case {
        int32_t value;
        int32_t exponent;
        int32_t result;
    };
    // Negative exponents divide and cut towards zero, so -12345 at -2 is -123. Exponents above 9
    // count as 9, hence 2 at 12 gives 2000000000. The pair 214748364 and -214748364 are the
    // largest magnitudes that can be multiplied by ten without leaving the range.
    const Case cases[] = {
        {5, 0, 5},          {5, 3, 5000},        {-5, 3, -5000},     {12345, -2, 123},   {-12345, -2, -123},
        {2, 12, 2000000000}, {1, 9, 1000000000},  {123, -9, 0},       {123, -10, 0},      {INT32_MAX, -9, 2},
        {214748364, 1, 2147483640},              {-214748364, 1, -2147483640},           {INT32_MIN, 0, INT32_MIN},
    };
    WarningLines capture;
    for (const Case& c : cases)
    {
        bool overflow = false;
        EXPECT_EQ(FixedPoint::scalePow10(c.value, c.exponent, &overflow), c.result) << c.value << "e" << c.exponent;
        EXPECT_FALSE(overflow);
    }
    // Checked once after the loop: none of the cases, the limited exponent included, may leave a
    // warning line.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(FixedPointTest, OverflowIsTracedAndReportedWithTheNearestLimit)
{
    struct Case {
        int32_t value;
        int32_t exponent;
        int32_t result;
        const char* line;
    };
    // 214748365 is one more than the last value that fits: times ten it is 2147483650, above
    // 2147483647. The traced exponent is the one after limiting, so a call with 12 reports exp=9.
    const Case cases[] = {
        {214748365, 1, INT32_MAX,
         "FixedPoint: overflow! result exceeds INT range. value=214748365 exp=1 - result maybe incorrect"},
        {-214748365, 1, INT32_MIN,
         "FixedPoint: overflow! result exceeds INT range. value=-214748365 exp=1 - result maybe incorrect"},
        {3, 12, INT32_MAX, "FixedPoint: overflow! result exceeds INT range. value=3 exp=9 - result maybe incorrect"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the list down to the one line that this case causes.
        WarningLines capture;
        bool overflow = false;
        EXPECT_EQ(FixedPoint::scalePow10(c.value, c.exponent, &overflow), c.result);
        EXPECT_TRUE(overflow);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.line});
    }
}

TEST(FixedPointTest, OverflowIsReportedWithTheWarningScopeOff)
{
    // The flag has to work without the trace, because callers decide by it whether to use the
    // result.
    WarningLines capture(false);
    bool overflow = false;
    EXPECT_EQ(FixedPoint::scalePow10(5, 9, &overflow), INT32_MAX);
    EXPECT_TRUE(overflow);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(FixedPointTest, RawOverflowReachesTheCallerSoRangeChecksRefuseIt)
{
    WarningLines capture;
    bool overflow = false;
    // 3000000 mm in micrometres does not fit 32 bits: the caller sees the limit, never a wrapped
    // value that a range check would accept.
    EXPECT_EQ(FixedPoint(3000000).getRawAt(3, &overflow), INT32_MAX);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{
                                   "FixedPoint: overflow! result exceeds INT range. value=3000000 exp=3 - "
                                   "result maybe incorrect"});
    // The flag pointer may be left out; the result still stops at the limit.
    EXPECT_EQ(FixedPoint(-3000000).getRawAt(3), INT32_MIN);

    // The integer part fits, the sum with the fraction does not.
    overflow = false;
    // 2147483640 from the integer part plus 8 from the fraction is 2147483648, one above the
    // maximum, so the sum needs a check of its own.
    EXPECT_EQ(FixedPoint("214748364.8").getRawAt(1, &overflow), INT32_MAX);
    EXPECT_TRUE(overflow);
    overflow = false;
    // -2147483640 - 9 = -2147483649, one below the minimum.
    EXPECT_EQ(FixedPoint("-214748364.9").getRawAt(1, &overflow), INT32_MIN);
    EXPECT_TRUE(overflow);
    overflow = false;
    // 2147483640 + 7 is exactly INT32_MAX. The result alone therefore cannot tell a true value
    // from a limited one; the flag does.
    EXPECT_EQ(FixedPoint("214748364.7").getRawAt(1, &overflow), INT32_MAX);
    EXPECT_FALSE(overflow);
}

TEST(FixedPointTest, FromDoubleKeepsTheSignificantDecimals)
{
    struct Case {
        double value;
        Parts parts;
        const char* printed;
    };
    // A double is rounded to nine decimals and trailing zeros are dropped, so 1.0000000004 has no
    // decimals left. Values beyond 32 bits get the limit as their integer part and a fraction of
    // 0.
    const Case cases[] = {
        {1.5, {1, 5, 1}, "1.5"},
        {2.25, {2, 25, 2}, "2.25"},
        {-2.5, {-2, -5, 1}, "-2.5"},
        {-0.25, {0, -25, 2}, "-0.25"},
        {0.1, {0, 1, 1}, "0.1"},
        {3.0, {3, 0, 0}, "3.0"},
        {0.0, {0, 0, 0}, "0.0"},
        {1.0000000004, {1, 0, 0}, "1.0"},
        {1.123456789, {1, 123456789, 9}, "1.123456789"},
        {1.9999999999, {2, 0, 0}, "2.0"},     // the rounding carries into the integer part
        {-1.9999999999, {-2, 0, 0}, "-2.0"},
        {1e12, {INT32_MAX, 0, 0}, "2147483647.0"},
        {-1e12, {INT32_MIN, 0, 0}, "-2147483648.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        FixedPoint number(c.value);
        expectParts(number, c.parts);
        EXPECT_STREQ(number.toString(), c.printed);
        // The given double comes back exactly, even where the parts lost something: 1e12 prints as
        // 2147483647.0 and still converts to 1e12.
        EXPECT_EQ(number.toDouble(), c.value);
    }
    EXPECT_EQ(FixedPoint(-2.5).getRawAt(1), -25);
    FixedPoint notANumber(std::nan(""));
    expectParts(notANumber, {0, 0, 0});
}

TEST(FixedPointTest, ToDoubleByCalculationStyle)
{
    // A number built from parts works out its double from them: 1 + 25/100. With undefined
    // decimals the digits of the fraction set the scale, so 2 and 5 give 2.5. A fourth argument is
    // returned as it is, without regard to the parts.
    EXPECT_EQ(FixedPoint(1, 25, 2).toDouble(), 1.25);
    EXPECT_EQ(FixedPoint(0, -5, 1).toDouble(), -0.5);
    EXPECT_EQ(FixedPoint(2, 5, -1).toDouble(), 2.5);
    EXPECT_EQ(FixedPoint(1, 25, 2, 7.0).toDouble(), 7.0);

    FixedPoint number(1, 25, 2);
    // Replaces the double only; the parts, and with them the printed text, stay at 1.25.
    number.setDouble(9.5);
    EXPECT_EQ(number.toDouble(), 9.5);
    EXPECT_STREQ(number.toString(), "1.25");

    // The value survives a change of decimals: the fraction 5 becomes 500 at three decimals, and
    // 500 read by its own digits is still one half.
    FixedPoint decimalsChanged(1.5);
    decimalsChanged.setDecimals(3);
    EXPECT_EQ(decimalsChanged.toDouble(), 1.5);
    decimalsChanged.setDecimals(-1);
    EXPECT_EQ(decimalsChanged.toDouble(), 1.5);
}

TEST(FixedPointTest, SetDecimals)
{
    // Raising the count pads the fraction with zeros, from 5 to 500. Lowering it drops digits for
    // good, so at 0 decimals the half is gone.
    FixedPoint number(1.5);
    number.setDecimals(3);
    expectParts(number, {1, 500, 3});
    EXPECT_STREQ(number.toString(), "1.500");
    number.setDecimals(0);
    expectParts(number, {1, 0, 0});
    EXPECT_STREQ(number.toString(), "1.0");

    // Fewer decimals cut and do not round: .789 becomes 7, not 8.
    FixedPoint cut("-1.789");
    cut.setDecimals(1);
    expectParts(cut, {-1, -7, 1});

    // A negative count is stored as -1 and leaves the digits of the fraction as they were.
    FixedPoint undefined("2.75");
    undefined.setDecimals(-5);
    EXPECT_EQ(undefined.getDecimals(), -1);
    EXPECT_EQ(undefined.getFraction(), 75);

    // A count above 9 counts as 9: the printed text stays within its table of formats.
    FixedPoint many("0.5");
    many.setDecimals(15);
    expectParts(many, {0, 500000000, 9});
    EXPECT_STREQ(many.toString(), "0.500000000");

    FixedPoint withDecimals(2.5, 3);
    expectParts(withDecimals, {2, 500, 3});
}

TEST(FixedPointTest, PrintsLongAndShortText)
{
    struct Case {
        FixedPoint number;
        const char* text;
        const char* shortText;
    };
    // The short text drops trailing zeros but keeps one decimal, so 2.000 becomes 2.0. An
    // undefined count prints the fraction by its own digits.
    const Case cases[] = {
        {FixedPoint(1, 5, 2), "1.05", "1.05"},
        {FixedPoint(0, -5, 1), "-0.5", "-0.5"},
        {FixedPoint(3, 0, 0), "3.0", "3.0"},
        {FixedPoint("1.500"), "1.500", "1.5"},
        {FixedPoint("2.000"), "2.000", "2.0"},
        {FixedPoint("-10.100"), "-10.100", "-10.1"},
        {FixedPoint(INT32_MIN, -999999999, 9), "-2147483648.999999999", "-2147483648.999999999"},
        {FixedPoint(0, 1234, -1), "0.1234", "0.1234"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.number.toString(), c.text);
        EXPECT_STREQ(c.number.toShortString(), c.shortText);
    }
    // The longest text: a sign, ten integer digits, the point and nine decimals make 1 + 10 + 1 +
    // 9 = 21 characters. The truncated-stream test relies on the same bound.
    EXPECT_EQ(std::strlen(FixedPoint(INT32_MIN, -999999999, 9).toString()), 21u);
}

TEST(FixedPointTest, ShiftMultipliesByPowersOfTenKeepingTheDecimals)
{
    struct Case {
        const char* text;
        int32_t shift;
        const char* printed;
    };
    // The count of decimals stays as it was, so digits shifted below it are cut: 12.34 by -1 is
    // 1.234 and prints as 1.23. Shifts are limited to nine places either way, which is why 1.5 by
    // 12 gives 1500000000.0.
    const Case cases[] = {
        {"12.34", -1, "1.23"},       {"1.2345", 2, "123.4500"}, {"-12.34", -1, "-1.23"},
        {"-1.2345", 2, "-123.4500"}, {"12.34", -3, "0.01"},     {"-12.34", -3, "-0.01"},
        {"1.5", 1, "15.0"},          {"1.5", 3, "1500.0"},      {"5", 2, "500.0"},
        {"0.25", 1, "2.50"},         {"-0.25", -1, "-0.02"},    {"12.34", 0, "12.34"},
        {"1.5", 12, "1500000000.0"}, {"123.45", -12, "0.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.text << " shift " << c.shift);
        FixedPoint number(c.text);
        number.shift(c.shift);
        EXPECT_STREQ(number.toString(), c.printed);
    }

    // With undefined decimals a shift leaves the number unchanged.
    FixedPoint undefined(2, 5, -1);
    undefined.shift(2);
    expectParts(undefined, {2, 5, -1});

    // A shifted number is no longer its old double.
    FixedPoint fromDouble(1.5);
    fromDouble.shift(1);
    EXPECT_EQ(fromDouble.toDouble(), 15.0);
}

TEST(FixedPointTest, ComparesExactly)
{
    struct Case {
        const char* a;
        const char* b;
        int order;  // -1 a < b, 0 equal, 1 a > b
    };
    // Fractions have to be brought to one scale before they are compared: 1.05 and 1.5 both store
    // a fraction of 5, at two decimals and at one. The pairs with -0.5 check that the sign counts
    // when the integer part is 0.
    const Case cases[] = {
        {"1.5", "1.50", 0},  {"-1.5", "-1.2", -1}, {"1.05", "1.5", -1}, {"2", "2.000", 0},
        {"-0.5", "0.5", -1}, {"-0.5", "0", -1},    {"3", "2.999", 1},   {"0.000000001", "0", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b);
        FixedPoint a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.order == 0);
        EXPECT_EQ(a != b, c.order != 0);
        EXPECT_EQ(a < b, c.order < 0);
        EXPECT_EQ(a <= b, c.order <= 0);
        EXPECT_EQ(a > b, c.order > 0);
        EXPECT_EQ(a >= b, c.order >= 0);
    }
    // The value field and the style play no part.
    EXPECT_TRUE(FixedPoint(1, 5, 1, 100.0) == FixedPoint(1, 5, 1));
}

TEST(FixedPointTest, CopiesAllFields)
{
    // The double 8.0 differs from the parts on purpose, so a copy that worked it out again from
    // 1.25 would be noticed.
    FixedPoint original(1, 25, 2, 8.0);
    FixedPoint copy(original);
    EXPECT_EQ(copy.toDouble(), 8.0);
    expectParts(copy, {1, 25, 2});
    FixedPoint assigned;
    assigned = original;
    EXPECT_EQ(assigned.toDouble(), 8.0);
    EXPECT_STREQ(assigned.toString(), "1.25");
}

TEST(FixedPointTest, SerialisesTwentyBigEndianBytes)
{
    FixedPoint number(-1, -25, 2, -1.25);
    uint32_t size = 0;
    uint8_t* none = nullptr;
    // The size pass takes a null cursor and adds the bytes needed to the counter.
    number.SerializeData(SerializeBase::MODE_SIZE, none, size);
    ASSERT_EQ(size, 20u);

    uint8_t buffer[20] = {};
    uint8_t* cursor = buffer;
    uint32_t room = sizeof(buffer);
    number.SerializeData(SerializeBase::MODE_WRITE, cursor, room);
    // Three 4-byte integers, then an 8-byte double: decimals 2, integer part -1, fraction -25 as
    // FF FF FF E7, and -1.25 in IEEE 754 form. The highest byte comes first in each field.
    const uint8_t expected[20] = {0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xE7, 0xBF, 0xF4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 20), std::vector<uint8_t>(expected, expected + 20));
    // Writing moves the cursor forward and takes the same number of bytes off the room, so an
    // exact buffer ends with 0 left.
    EXPECT_EQ(cursor, buffer + 20);
    EXPECT_EQ(room, 0u);

    FixedPoint read;
    cursor = buffer;
    room = sizeof(buffer);
    read.SerializeData(SerializeBase::MODE_READ, cursor, room);
    EXPECT_EQ(cursor, buffer + 20);
    expectParts(read, {-1, -25, 2});
    EXPECT_STREQ(read.toString(), "-1.25");
}

TEST(FixedPointTest, FieldCodecSendsTheNumberAsItsDouble)
{
    // Parts 1 + 25/100 with a stale value field: the field codec sends 1.25 as the double.
    FixedPoint number(1, 25, 2, 8.0);
    number.set(1, 25, 2);
    uint8_t buffer[20] = {};
    uint8_t* cursor = buffer;
    uint32_t room = sizeof(buffer);
    SerializeBase::serializeFixedPoint(number, SerializeBase::MODE_WRITE, cursor, room);
    ASSERT_EQ(cursor, buffer + 20);
    const uint8_t expectedValue[8] = {0x3F, 0xF4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The double starts at offset 12, after the three 4-byte fields. Its bytes 3F F4 and six zeros
    // are 1.25; the 8.0 given to the constructor would start with 40 20.
    EXPECT_EQ(std::vector<uint8_t>(buffer + 12, buffer + 20), std::vector<uint8_t>(expectedValue, expectedValue + 8));

    FixedPoint read;
    cursor = buffer;
    room = sizeof(buffer);
    SerializeBase::serializeFixedPoint(read, SerializeBase::MODE_READ, cursor, room);
    EXPECT_EQ(cursor, buffer + 20);
    expectParts(read, {1, 25, 2});
    EXPECT_EQ(read.toDouble(), 1.25);
}

TEST(FixedPointTest, TruncatedStreamFailsThePassAndLeavesAUsableNumber)
{
    // Decimals 50 (no number has them), integer part 1, fraction 5, value 1.5.
    const uint8_t stream[20] = {0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                                0x00, 0x05, 0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Tries each length from 0 to 19 bytes, so the stream breaks off inside and between all four
    // fields. The pass must be marked as failed with no room left, and the decimals must stay
    // within -1 to 9 so that printing keeps to 21 characters.
    for (uint32_t length = 0; length < sizeof(stream); ++length)
    {
        SCOPED_TRACE(length);
        std::vector<uint8_t> bytes(stream, stream + length);
        FixedPoint read(4, 25, 2);
        uint8_t* cursor = bytes.data();
        uint32_t room = length;
        read.SerializeData(SerializeBase::MODE_READ, cursor, room);
        EXPECT_TRUE(SerializeBase::failed(cursor));
        EXPECT_EQ(room, 0u);
        EXPECT_GE(read.getDecimals(), -1);
        EXPECT_LE(read.getDecimals(), 9);
        EXPECT_LE(std::strlen(read.toString()), 21u);
    }
}

TEST(FixedPointTest, ReadDecimalsOutsideTheirRangeBecomeUndefined)
{
    // The first field, 0x32, is 50 decimals. It is stored as -1, and the fraction 5 then counts as
    // one digit, which prints as 1.5.
    const uint8_t stream[20] = {0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                                0x00, 0x05, 0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    FixedPoint read;
    uint8_t buffer[20];
    std::memcpy(buffer, stream, sizeof(buffer));
    uint8_t* cursor = buffer;
    uint32_t room = sizeof(buffer);
    read.SerializeData(SerializeBase::MODE_READ, cursor, room);
    EXPECT_EQ(read.getDecimals(), -1);
    EXPECT_STREQ(read.toString(), "1.5");
}

TEST(FixedPointTest, SixtyFourBitRawFormsSpanTheWholeRangeAtNineDecimals)
{
    struct Case
    {
        const char* text;
        int32_t decimals;
        int64_t raw;
    };
    // The raw form is the integer part times 10^decimals plus the fraction. At nine decimals the
    // largest magnitude is about 2.1 * 10^18, well inside 64 bits. Each case uses the decimals of
    // its own text, so the way back through fromRaw64 loses nothing.
    const Case cases[] = {
        {"2147483647.999999999", 9, 2147483647999999999LL},
        {"-2147483648.999999999", 9, -2147483648999999999LL},
        {"-0.5", 1, -5},
        {"12.34", 2, 1234},
        {"7", 0, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const FixedPoint number{std::string(c.text)};
        EXPECT_EQ(c.raw, number.getRaw64At(c.decimals));
        const FixedPoint back = FixedPoint::fromRaw64(c.raw, c.decimals);
        EXPECT_EQ(number, back);
        EXPECT_EQ(c.decimals, back.getDecimals());
    }
}

TEST(FixedPointTest, ScaledFractionCountsUnitsOfTheLastDecimal)
{
    struct Case {
        double value;
        int32_t decimals;
        int32_t integer;
        int32_t scaled;
    };
    // At three decimals .25 is 250 units of 0.001. Lower digits are cut, so 7.125 at two decimals
    // gives 12. For -0.004 the integer part is 0 and only the scaled fraction shows the sign.
    const Case cases[] = {
        {1.25, 3, 1, 250},      {-1.5, 3, -1, -500},  {-0.004, 3, 0, -4}, {2.0, 3, 2, 0},
        {1.23456, 3, 1, 234},   {0.5, 0, 0, 0},       {7.125, 2, 7, 12},  {-1234.567, 3, -1234, -567},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        FixedPoint number(c.value);
        number.setDecimals(c.decimals);
        EXPECT_EQ(number.getRawAt(0), c.integer);
        EXPECT_EQ(number.getScaled(), c.scaled);
    }
    // Undefined decimals scale to nothing.
    FixedPoint undefined(3, 5, 1);
    undefined.setDecimals(-1);
    EXPECT_EQ(undefined.getScaled(), 0);
}
