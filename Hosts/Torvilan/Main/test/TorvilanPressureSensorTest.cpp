/*
 * Checks the two steps from a raw reading to a published value: a linear conversion to bar, then
 * rounding to whole thousandths. Raw 2621 is about 0 bar and 52429 the full range; below that span
 * the result goes negative, so raw 0 at range 160 gives -8.421.
 */
#include "TorvilanPressureSensor.h"

#include <gtest/gtest.h>

namespace
{
TEST(TorvilanPressureSensorTest, AReadingIsConvertedOverTheSensorsSpanOfVoltsAndPublishedInThousandthsOfABar)
{
    const struct
    {
        uint16_t raw;
        uint16_t range;
        double bar;
    } readings[] = {{0, 160, -8.421}, {2621, 160, -0.001}, {52429, 160, 160.0}, {27500, 160, 79.919}, {52429, 4000, 4000.016}};
    for (const auto& each : readings)
        EXPECT_NEAR(each.bar, TorvilanPressureSensor::pressureOf(each.raw, each.range), 0.001) << each.raw;
    // Rounds to the nearest thousandth, a half upwards: 1.2344 gives 1234 and 0.0005 gives 1.
    const struct
    {
        double bar;
        int32_t point;
    } points[] = {{1.2346, 1235}, {1.2344, 1234}, {0.0, 0}, {0.0005, 1}, {160.0, 160000}};
    for (const auto& each : points)
        EXPECT_EQ(each.point, TorvilanPressureSensor::pointOf(each.bar)) << each.bar;
}
}  // namespace
