#include "DefaultFloatText.h"
#include "Vector3.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(Vector3Test, TextFormShowsEachComponentWithSixSignificantDigits)
{
    struct Case
    {
        Vector3 vector;
        const char* text;
    };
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

TEST(Vector3Test, TextIgnoresTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr)
    {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    const std::string text = DefaultFloatText(2.5);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "2.5");
}
