/*
 * Pins the hardware constants by value: ratios as exact reduced fractions, periods through the
 * decimations they yield, cyclic counters through the points where they wrap. The fraction checks
 * run over one table, the others on single constants. The ring test works on copies, so it leaves
 * the shared constants as they were.
 */
#include "HardwareConstants.h"

#include <gtest/gtest.h>

using namespace HardwareConstants;

namespace
{
struct ReducedCase
{
    const char* name;
    Rational value;
    int32_t numerator;
    uint32_t denominator;
};

TEST(HardwareConstantsTest, FractionsAreKeptInLowestTermsWithTheirExactValues)
{
    // The denominator is unsigned, so the sign sits in the numerator, as in -1024/625 for
    // Y_RAWDATA_COUNTS_PER_UM. The three FPGA_CLOCK rows agree on one clock: 515625/131072 times
    // 2^24, 515625/8192 times 2^20 and 515625/2097152 times 2^28 each give 66,000,000.
    const ReducedCase cases[] = {
        {"ACQUISITION_BASE_PERIOD", ACQUISITION_BASE_PERIOD, 1, 200},
        {"BUBBLE_SENSOR_TEMP_PERIOD", BUBBLE_SENSOR_TEMP_PERIOD, 1, 2},
        {"FPGA_CLOCK_OVER_2POW24", FPGA_CLOCK_OVER_2POW24, 515625, 131072},
        {"FPGA_CLOCK_OVER_2POW20", FPGA_CLOCK_OVER_2POW20, 515625, 8192},
        {"FPGA_CLOCK_OVER_2POW28", FPGA_CLOCK_OVER_2POW28, 515625, 2097152},
        {"INJVALVE_COUNTS_PER_DEG", INJVALVE_COUNTS_PER_DEG, 1280, 9},
        {"INJVALVE_ENCODER_PER_MOTOR_COUNT", INJVALVE_ENCODER_PER_MOTOR_COUNT, 1, 16},
        {"PUMP_COUNT_RATIO", PUMP_COUNT_RATIO, 1, 5},
        {"BOARD_POWER_COUNTS_PER_V", BOARD_POWER_COUNTS_PER_V, 2485, 4},
        {"DRIVER_POWER_COUNTS_PER_V", DRIVER_POWER_COUNTS_PER_V, 19133, 12},
        {"ROBOT_POWER_COUNTS_PER_V", ROBOT_POWER_COUNTS_PER_V, 1905, 2},
        {"THETA_COUNTS_PER_DEG", THETA_COUNTS_PER_DEG, 81920, 9},
        {"Y_COUNTS_PER_UM", Y_COUNTS_PER_UM, 1024, 625},
        {"Y_RAWDATA_COUNTS_PER_UM", Y_RAWDATA_COUNTS_PER_UM, -1024, 625},
        {"Z_COUNTS_PER_UM", Z_COUNTS_PER_UM, 1024, 625},
    };
    for (const ReducedCase& c : cases)
    {
        // Both parts are compared instead of the quotient, so 2/10 in place of 1/5 would fail.
        EXPECT_EQ(c.value.Numerator(), c.numerator) << c.name;
        EXPECT_EQ(c.value.Denominator(), c.denominator) << c.name;
    }
}

TEST(HardwareConstantsTest, AxisFactorsAndDecimationsComeOutAsTheHardwareNeedsThem)
{
    EXPECT_DOUBLE_EQ(Y_COUNTS_PER_UM.ToDouble() * 100.0, 163.84);
    // 819200/9 is 91022.22 recurring, hence a tolerance around the rounded value.
    EXPECT_NEAR(THETA_COUNTS_PER_DEG.ToDouble() * 10.0, 91022.2, 0.05);
    // The robot's 20 ms and the delay sensor's 25 ms channels are whole multiples of the 5 ms base.
    const Rational robotDecimation = ROBOT_RAWDATA_PERIOD / ACQUISITION_BASE_PERIOD;
    EXPECT_EQ(robotDecimation.Numerator(), 4);
    EXPECT_EQ(robotDecimation.Denominator(), 1u);
    const Rational delayDecimation = DELAY_SENSOR_PERIOD / ACQUISITION_BASE_PERIOD;
    EXPECT_EQ(delayDecimation.Numerator(), 5);
    EXPECT_EQ(delayDecimation.Denominator(), 1u);
    EXPECT_GT(Z_TRAVEL_UM, 0.0);
    EXPECT_DOUBLE_EQ(Z_TRAVEL_UM, 163500.0);
}

TEST(HardwareConstantsTest, TheInjectionValveRingsHoldOneTurn)
{
    CyclicInt motor = INJVALVE_MOTOR_RING;
    EXPECT_EQ(motor.Value(), -25600);
    // The upper bound lies outside the ring: 25600 wraps by 51200, one turn at 1280/9 counts per
    // degree, to -25600.
    motor = 25600;
    EXPECT_EQ(motor.Value(), -25600);
    CyclicInt encoder = INJVALVE_ENCODER_RING;
    // One below the lower bound comes back at the top: -1601 + 3200 = 1599, where 3200 is 51200 /
    // 16, the encoder's share of a motor turn.
    encoder = -1601;
    EXPECT_EQ(encoder.Value(), 1599);
}
} // namespace
