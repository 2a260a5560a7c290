/*
 * Checks a fraction with a signed 32-bit numerator and an unsigned 32-bit denominator, kept in
 * lowest terms. The tests compare the printed terms, which shows the stored form as well as the
 * value. Results that cannot be exact are replaced by a near or extreme value and reported through
 * the assertion handler, which the fixture swaps for a counter, so tests can require no report or
 * exactly one. Serialised input is the exception: a zero denominator there fails the read without
 * a report.
 */
#include "Rational.h"

#include "Assertion.h"
#include "SerializeBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Constants are initialised at compile time, before any static initialisation of other files runs.
constinit const Rational kTimeBase(5, 1000);
// 66000000 and 16777216 share the factor 128, which leaves 515625/131072. As a static_assert this
// also requires the constructor to reduce at compile time.
static_assert(Rational(66000000, 16777216).Denominator() == 131072);

namespace
{
// Gives "numerator/denominator", so 6/4 left unreduced would show, although it equals 3/2.
std::string Text(const Rational& r)
{
    std::ostringstream out;
    r.Print(out);
    return out.str();
}

// Counts the reports of the assertion path while a test runs.
class RationalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is static and keeps its number between tests, so each test has to start it
        // at zero.
        reports = 0;
        setAssertionHandler(&Count);
    }
    // Without this the counting handler would stay installed for tests outside this fixture and
    // swallow their reports.
    void TearDown() override { setAssertionHandler(&defaultAssertionHandler); }

    // The handler is passed as a plain function pointer without an object, so both this function
    // and its counter must be static.
    static int Count(const char*, int)
    {
        ++reports;
        return 1;
    }

    static inline int reports = 0;
};
} // namespace

TEST_F(RationalTest, ConstructionReducesToLowestTerms)
{
    // The sign stays in the numerator and zero becomes 0/1. 2147483647 and 4294967295 have no
    // common factor, so that pair stays as it is and needs the full unsigned range of the
    // denominator.
    const struct
    {
        Rational value;
        const char* text;
    } cases[] = {
        {Rational(), "0/1"},
        {Rational(7), "7/1"},
        {Rational(-7), "-7/1"},
        {Rational(6, 4), "3/2"},
        {Rational(0, 7), "0/1"},
        {Rational(-6, 4), "-3/2"},
        {Rational(66000000, 16777216), "515625/131072"},
        {Rational(-3276800, 360), "-81920/9"},
        {Rational(INT32_MIN, 2), "-1073741824/1"},
        {Rational(INT32_MAX, UINT32_MAX), "2147483647/4294967295"},
        {kTimeBase, "1/200"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, Text(c.value));
    }
    EXPECT_EQ(0, reports);
}

TEST_F(RationalTest, Arithmetic)
{
    const Rational half(1, 2);
    // Products must be formed in 64 bits and reduced before the result is narrowed: 2000000000/3
    // times 3/2000000000 passes through 6000000000 above and below the line, yet gives 1/1. The
    // reciprocal of INT32_MIN fits because the denominator is unsigned and can hold 2147483648.
    const struct
    {
        const char* name;
        Rational result;
        const char* text;
    } cases[] = {
        {"1/2 * 4", half * 4, "2/1"},
        {"1/2 * -3", half * -3, "-3/2"},
        {"3/4 * 2/3", Rational(3, 4) * Rational(2, 3), "1/2"},
        {"-3/4 * -2/3", Rational(-3, 4) * Rational(-2, 3), "1/2"},
        {"1/2 / -1/3", half / Rational(-1, 3), "-3/2"},
        {"-1/2 / -1/3", Rational(-1, 2) / Rational(-1, 3), "3/2"},
        {"1/2 / 3/4", half / Rational(3, 4), "2/3"},
        {"1/2 / -2", half / -2, "-1/4"},
        {"-6/5 / 3", Rational(-6, 5) / 3, "-2/5"},
        {"1/2 + 1", half + 1, "3/2"},
        {"1/2 + -1", half + -1, "-1/2"},
        {"1/2 + 1/3", half + Rational(1, 3), "5/6"},
        {"1/6 + 1/3", Rational(1, 6) + Rational(1, 3), "1/2"},
        {"1/2 + -1/2", half + Rational(-1, 2), "0/1"},
        {"reciprocal -2/3", Rational(-2, 3).Reciprocal(), "-3/2"},
        {"reciprocal 5", Rational(5).Reciprocal(), "1/5"},
        {"reciprocal -1/2147483648", Rational(INT32_MIN).Reciprocal(), "-1/2147483648"},
        // Intermediates above 32 bits whose result fits exactly.
        {"big * its reciprocal", Rational(2000000000, 3) * Rational(3, 2000000000), "1/1"},
        {"65536/40000 * 40000", Rational(65536, 40000) * 40000, "65536/1"},
        {"1/4294967295 + 1/4294967295", Rational(1, UINT32_MAX) + Rational(1, UINT32_MAX), "2/4294967295"},
        {"-1/3000000000 * 3", Rational(-1, 3000000000u) * 3, "-1/1000000000"},
        {"3000000000ths", Rational(1, 3000000000u) / Rational(1, 3000000000u), "1/1"},
        {"2147483647/2147483648 * 2147483646/2147483647",
         Rational(INT32_MAX, 2147483648u) * Rational(2147483646, INT32_MAX),
         "1073741823/1073741824"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, Text(c.result)) << c.name;
    }
    // None of these results may be reported, however large the intermediate values were.
    EXPECT_EQ(0, reports);
    // Adding a double works in floating point; the half in 1.5 is not cut off.
    EXPECT_DOUBLE_EQ(2.0, half + 1.5);
    EXPECT_DOUBLE_EQ(-1.5, Rational(-3, 2).ToDouble());
    EXPECT_DOUBLE_EQ(1.0 / 4294967295.0, Rational(1, UINT32_MAX).ToDouble());
}

TEST_F(RationalTest, RoundingToIntegers)
{
    const struct
    {
        Rational value;
        // Floor goes towards minus infinity, ceil towards plus infinity, and round takes halves
        // away from zero: -7/2 gives -4, -3 and -4. INT32_MIN / 3 is about -715827882.67, so floor
        // and round give -715827883 and ceil -715827882.
        int32_t floor, ceil, round;
    } cases[] = {
        {Rational(1, 2), 0, 1, 1},
        {Rational(-1, 2), -1, 0, -1},
        {Rational(), 0, 0, 0},
        {Rational(-4, 2), -2, -2, -2},
        {Rational(2, 3), 0, 1, 1},
        {Rational(-1, 3), -1, 0, 0},
        {Rational(-2, 3), -1, 0, -1},
        {Rational(7, 2), 3, 4, 4},
        {Rational(-7, 2), -4, -3, -4},
        {Rational(5), 5, 5, 5},
        {Rational(INT32_MAX), INT32_MAX, INT32_MAX, INT32_MAX},
        {Rational(INT32_MIN), INT32_MIN, INT32_MIN, INT32_MIN},
        // A negative numerator over a denominator above 2^31.
        {Rational(-1, UINT32_MAX), -1, 0, 0},
        {Rational(INT32_MAX, UINT32_MAX), 0, 1, 0},
        {Rational(-2147483647, 4294967294u), -1, 0, -1},
        {Rational(INT32_MIN, 3), -715827883, -715827882, -715827883},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Text(c.value));
        EXPECT_EQ(c.floor, c.value.Floor());
        EXPECT_EQ(c.ceil, c.value.Ceil());
        EXPECT_EQ(c.round, c.value.Round());
    }
}

TEST_F(RationalTest, Comparisons)
{
    EXPECT_TRUE(Rational(3, 2) == Rational(6, 4));
    EXPECT_FALSE(Rational(3, 2) != Rational(6, 4));
    EXPECT_TRUE(Rational(2, 1) == 2);
    EXPECT_FALSE(Rational(2, 1) != 2);
    EXPECT_FALSE(Rational(5, 2) == 2);
    EXPECT_TRUE(Rational(5, 2) != 2);
    EXPECT_TRUE(Rational(2) == 2u);
    // Comparing a plain int -1 with 4294967295u in C++ converts the -1 to unsigned and finds them
    // equal. The fraction must compare by value, so a negative one differs from any unsigned
    // number.
    EXPECT_FALSE(Rational(-1) == 4294967295u);
    EXPECT_TRUE(Rational(-1) != 4294967295u);
    EXPECT_TRUE(Rational(INT32_MAX) == 2147483647u);
    // Both have the same 32-bit pattern, but one is negative.
    EXPECT_FALSE(Rational(INT32_MIN) == 2147483648u);
    EXPECT_TRUE(Rational(-1, 2) < Rational(1, 3));
    EXPECT_TRUE(Rational(1, 3) > Rational(-1, 2));
    EXPECT_FALSE(Rational(1, 3) < Rational(1, 3));
    EXPECT_FALSE(Rational(1, 3) > Rational(1, 3));

    // Two fractions whose doubles are the same number still compare exactly.
    const Rational a(2147483646, 2147483647);
    // The two differ by about 2^-62, while doubles just below 1 lie 2^-53 apart. The cross
    // products tell them apart by one: 2147483646 * 2147483646 against 2147483645 * 2147483647.
    const Rational b(2147483645, 2147483646);
    // Makes sure the pair really collides as doubles; otherwise the checks below would pass for a
    // comparison through double as well.
    ASSERT_EQ(a.ToDouble(), b.ToDouble());
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a != b);
}

// Halving keeps the ratio roughly while it shrinks both terms. 1/2 + 1/4294967295 is
// 4294967297/8589934590; one halving gives 2147483648/4294967295, whose numerator is still one too
// large, and the next gives 1073741824/2147483647. For 1/8589934590 the first halving already
// turns the numerator into 0.
TEST_F(RationalTest, ResultsThatCannotBeExactAreReportedOnce)
{
    const struct
    {
        const char* name;
        // A function and not a finished value, so that the calculation runs inside the loop.
        // Values built in the table would send all their reports before the first case is checked.
        Rational (*make)();
        const char* text;
    } cases[] = {
        // Too large in magnitude: the largest value of the sign.
        {"2147483647 + 1", [] { return Rational(INT32_MAX) + 1; }, "2147483647/1"},
        {"-2147483648 * -1", [] { return Rational(INT32_MIN) * -1; }, "2147483647/1"},
        {"-2147483648 * 2", [] { return Rational(INT32_MIN) * 2; }, "-2147483648/1"},
        {"-2147483648 / -1", [] { return Rational(INT32_MIN) / -1; }, "2147483647/1"},
        // Too fine: numerator and denominator halved until they fit.
        {"1/4294967295 * 1/2", [] { return Rational(1, UINT32_MAX) * Rational(1, 2); }, "0/1"},
        {"1/2 + 1/4294967295", [] { return Rational(1, 2) + Rational(1, UINT32_MAX); }, "1073741824/2147483647"},
        // Both products of the sum take 63 bits, their sum 64.
        {"2147483647/4294967295 + 2147483647/4294967293",
         [] { return Rational(INT32_MAX, UINT32_MAX) + Rational(INT32_MAX, 4294967293u); }, "1/1"},
        // A zero denominator: the largest value of the numerator's sign.
        {"5/0", [] { return Rational(5, 0); }, "2147483647/1"},
        {"-5/0", [] { return Rational(-5, 0); }, "-2147483648/1"},
        {"0/0", [] { return Rational(0, 0); }, "0/1"},
        {"1/2 / 0/1", [] { return Rational(1, 2) / Rational(); }, "2147483647/1"},
        {"-1/2 / 0", [] { return Rational(-1, 2) / 0; }, "-2147483648/1"},
        {"reciprocal of 0", [] { return Rational().Reciprocal(); }, "2147483647/1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, Text(c.make()));
        // One faulty operation gives one report, even where it takes several steps, such as
        // dividing by a zero fraction.
        EXPECT_EQ(1, reports);
        // Cleared so that the next case is counted by itself.
        reports = 0;
    }
}

TEST_F(RationalTest, SerialisedAsNumeratorThenDenominatorBigEndian)
{
    Rational value(-3, 2);
    uint32_t size = 0;
    // In size mode the bytes are just counted, so no buffer is needed; the 8 is added to a size
    // that starts at 0.
    uint8_t* none = nullptr;
    value.SerializeData(SerializeBase::MODE_SIZE, none, size);
    EXPECT_EQ(8u, size);

    std::vector<uint8_t> buffer(8);
    uint8_t* cursor = buffer.data();
    uint32_t remaining = 8;
    value.SerializeData(SerializeBase::MODE_WRITE, cursor, remaining);
    // -3 in two's complement is FFFFFFFD, written with the highest byte first.
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x02}), buffer);
    // Writing moves the cursor past the data and lowers the remaining count by the same 8 bytes,
    // so several values can be written one after another.
    EXPECT_EQ(buffer.data() + 8, cursor);
    EXPECT_EQ(0u, remaining);

    const struct
    {
        std::vector<uint8_t> bytes;
        const char* text;
        int reports;
    } reads[] = {
        {{0xFF, 0xFF, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x02}, "-3/2", 0},
        {{0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x04}, "3/2", 0},
    };
    // The second input holds 6/4, which is reduced to 3/2 on reading without a report, so values
    // from outside also end up in lowest terms.
    for (const auto& r : reads)
    {
        // The read takes a cursor to writable bytes, and the table is const, so it works on a
        // copy.
        std::vector<uint8_t> bytes = r.bytes;
        Rational read;
        uint8_t* in = bytes.data();
        uint32_t left = 8;
        read.SerializeData(SerializeBase::MODE_READ, in, left);
        EXPECT_EQ(r.text, Text(read));
        EXPECT_EQ(bytes.data() + 8, in);
        EXPECT_EQ(r.reports, reports);
        reports = 0;
    }
    // A zero denominator read from outside fails the read and leaves the value as it was, with no report:
    // a peer's message must not end the program.
    std::vector<uint8_t> zero = {0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00};
    // 7/3 differs from both the default 0/1 and the incoming 5/0, so either of them left behind
    // would show.
    Rational read(7, 3);
    uint8_t* in = zero.data();
    // All 8 bytes are there, so the failure comes from the denominator and not from a short
    // buffer.
    uint32_t left = 8;
    read.SerializeData(SerializeBase::MODE_READ, in, left);
    // The cursor itself carries the failure, so a caller has to test it after the read.
    EXPECT_TRUE(SerializeBase::failed(in));
    EXPECT_EQ("7/3", Text(read));
    EXPECT_EQ(0, reports);
}
