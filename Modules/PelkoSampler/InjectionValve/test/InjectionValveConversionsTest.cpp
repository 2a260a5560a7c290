/*
 * Checks the arithmetic between the valve's units and the drive's, with no valve or drive object
 * involved. Angles map to a ring of 51200 counts per revolution and back, while currents, speeds
 * and waits become whole numbers. The tables concentrate on the rounding direction, the wrap at
 * half a revolution and input that has to end in a fixed value.
 */
#include "InjectionValveConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace conv = InjectionValveConversions;

TEST(InjectionValveConversionsTest, DriveAnglesBecomeCountsInTheRingAndBack)
{
    // An angle is first brought to tenths of a degree: 0.04 gives 0.4 + 0.5 = 0.9, cut to 0, while
    // 0.05 gives one tenth, 14.22 counts. The added half shifts negative angles, so -180 counts as
    // -179.9 and does not land on the same count as 180.
    const struct
    {
        double angle;
        int32_t counts;
    } cases[] = {
        {0.0, 0},
        // 30 x 51200/360 = 4266.67.
        {30.0, 4267},
        // Tenths toward zero after adding a half: -299.5 gives -299, that is -4252.44.
        {-30.0, -4252},
        {0.04, 0},
        {0.05, 14},
        {179.9, 25586},
        // Half a revolution wraps to the ring's lower end.
        {180.0, -25600},
        {-180.0, -25586},
        {270.0, -12800},
        {360.0, 0},
    };
    for (const auto& each : cases)
        EXPECT_EQ(conv::driveAngleToCounts(each.angle), each.counts) << each.angle;

    // One count is about 0.007 degrees, so the tolerance of 1e-3 still tells neighbouring counts
    // apart.
    const struct
    {
        int32_t counts;
        double angle;
    } back[] = {{0, 0.0}, {4267, 30.0023}, {-25600, -180.0}, {25599, 179.993}, {12800, 90.0}};
    for (const auto& each : back)
        EXPECT_NEAR(conv::countsToDriveAngle(each.counts), each.angle, 1e-3) << each.counts;
}

TEST(InjectionValveConversionsTest, CurrentsSpeedsAndTheInitWaitFollowFromDriveParameters)
{
    // The cases scale by 200 to one, and the result stays at 1 even for a value of 0.
    const struct
    {
        int32_t value;
        int32_t current;
    } currents[] = {{6000, 30}, {10000, 50}, {12000, 60}, {100, 1}, {0, 1}};
    for (const auto& each : currents)
        EXPECT_EQ(conv::driveCurrent(each.value), each.current) << each.value;

    const struct
    {
        int32_t degreesPerSecond;
        int32_t countsPerSecond;
    } speeds[] = {{1350, 192000}, {425, 60444}, {325, 46222}, {36, 5120}, {3600, 512000}};
    for (const auto& each : speeds)
        EXPECT_EQ(conv::driveSpeed(each.degreesPerSecond), each.countsPerSecond) << each.degreesPerSecond;

    // The waits fit 60 degrees of travel, 8533.33 counts, cut to whole milliseconds: at 5120
    // counts per second 1666.67 becomes 1666. A speed of 0.5 gives no wait instead of one of
    // hours.
    const struct
    {
        double speed;
        int32_t wait;
    } waits[] = {{46222.2, 184}, {5120.0, 1666}, {512000.0, 16}, {0.5, 0}, {0.0, 0}};
    for (const auto& each : waits)
        EXPECT_EQ(conv::initWaitMs(each.speed), each.wait) << each.speed;
}

TEST(InjectionValveConversionsTest, TheDepressurisingWaitIsRoundedAndHeldWithinItsRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each factor has to be valid by itself: two unset values of -1 multiply to a positive 5, yet
    // the wait must be 0. Infinite input also gives 0, whereas a finite product that is too large
    // stops at the 32-bit maximum.
    const struct
    {
        const char* name;
        double timeConstant;
        double pressure;
        double volume;
        int32_t wait;
    } cases[] = {
        {"5 x 400 x 0.05 + 0.5", 5.0, 400.0, 0.05, 100},
        {"parameters unset", 5.0, -1.0, -1.0, 0},
        {"no time constant", 0.0, 400.0, 0.05, 0},
        {"negative pressure", 5.0, -400.0, 0.05, 0},
        {"not a number", 5.0, nan, 0.05, 0},
        {"infinite pressure", 5.0, inf, 0.05, 0},
        {"infinite volume", 5.0, 400.0, inf, 0},
        {"largest wait", 1.0, 2147483646.0, 1.0, 2147483646},
        {"beyond 32 bits", 10.0, 1e30, 1e30, 2147483647},
    };
    for (const auto& each : cases)
        EXPECT_EQ(conv::depressurizeTimeMs(each.timeConstant, each.pressure, each.volume), each.wait) << each.name;
}
