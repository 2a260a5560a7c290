/*
 * Checks the arithmetic of Vector3 with results that are exact in double, and its text form, which
 * must not depend on the global locale of the process.
 */
#include "DefaultFloatText.h"
#include "Vector3.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

TEST(Vector3Test, TextFormShowsEachComponentWithSixSignificantDigits)
{
    struct Case
    {
        Vector3 vector;
        const char* text;
    };
    // Six significant digits round 123456.7 to 123457, and 1e6, which needs seven, switches to an
    // exponent.
    const Case cases[] = {
        {{1.0, 2.5, -3.0}, "(X=1, Y=2.5, Z=-3)"},
        {{0.0, 0.0, 0.0}, "(X=0, Y=0, Z=0)"},
        {{1e6, 123456.7, 0.0001234567}, "(X=1e+06, Y=123457, Z=0.000123457)"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(each.vector.ToString(), each.text);
    }
}

TEST(Vector3Test, AdditionAndSubtractionAreComponentWise)
{
    EXPECT_EQ(Vector3(1, 2, 3) + Vector3(10, 20, 30), Vector3(11, 22, 33));
    EXPECT_EQ(Vector3(1, 2, 3) - Vector3(10, 20, 30), Vector3(-9, -18, -27));
}

namespace
{
// A decimal comma, as a German process locale would give the streams.
struct DecimalComma : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};
} // namespace

TEST(Vector3Test, TextIgnoresTheProcessLocale)
{
    // The new locale owns the facet and deletes it, so no delete is needed here. The global locale
    // applies to the whole process and is put back before the checks.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const std::string vector = Vector3(1.5, -0.25, 1e-7).ToString();
    const std::string number = DefaultFloatText(2.5);
    std::locale::global(previous);
    EXPECT_EQ(vector, "(X=1.5, Y=-0.25, Z=1e-07)");
    EXPECT_EQ(number, "2.5");
}

TEST(Vector3Test, ArithmeticDotAndLength)
{
    const Vector3 a(1, 2, 3);
    const Vector3 b(-2, 0.5, 4);
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    // The product of two vectors is component by component; dot adds the same terms up, -2 + 1 +
    // 12 = 11.
    EXPECT_EQ(a * b, Vector3(-2, 1, 12));
    EXPECT_EQ(2.0 * a, Vector3(2, 4, 6));
    EXPECT_EQ(a * 2.0, Vector3(2, 4, 6));
    EXPECT_EQ(a.dot(b), 11.0);
    EXPECT_EQ(Vector3(2, 3, 6).length(), 7.0);
    EXPECT_EQ(Vector3().length(), 0.0);
}
