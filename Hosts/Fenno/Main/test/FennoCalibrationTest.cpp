/*
 * Checks that a calibration interpolates its offset between two setpoints without ever leaving the
 * range of the two offsets, and that it survives the conversion to and from the board's byte block
 * with the expected rounding.
 */
#include "FennoCalibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(FennoCalibrationTest, TheHeatExchangerOffsetIsInterpolatedBetweenItsTwoPointsAndHeldBetweenThem)
{
    struct Case
    {
        const char* what;
        FennoCalibration calibration;
        double t;
        double offset;
    };
    // The values are sensor offset, lower setpoint and offset, upper setpoint and offset. At 25
    // the way from 20 to 40 is a quarter done: 0.1 + 0.25 * 0.1 = 0.125. Equal setpoints must not
    // lead to a division by zero.
    const Case cases[] = {
        {"no calibration", {0, 0, 0.5, 0, 0.7}, 50, 0},
        {"at and below the lower point", {0, 20, 0.1, 40, 0.2}, 20, 0.1},
        {"below", {0, 20, 0.1, 40, 0.2}, -3, 0.1},
        {"at and above the upper point", {0, 20, 0.1, 40, 0.2}, 40, 0.2},
        {"above", {0, 20, 0.1, 40, 0.2}, 90, 0.2},
        {"between", {0, 20, 0.1, 40, 0.2}, 25, 0.125},
        {"falling offsets", {0, 20, 0.2, 40, -0.2}, 30, 0},
        {"one point", {0, 20, 0.5, 20, 0.5}, 25, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.offset, c.calibration.offsetAt(c.t), 1e-12) << c.what;

    // Just inside a point the interpolation may round a last place beyond the two offsets: it is held
    // between them (the board's firmware ended the program there).
    const FennoCalibration close = {0, 20, 0.1, 40, 0.1 + 1e-17};
    // The two offsets are neighbouring doubles, so the result has to be one of them exactly.
    for (const double t : {20.000000000001, 30.0, 39.999999999999})
    {
        const double offset = close.offsetAt(t);
        EXPECT_GE(offset, 0.1) << t;
        EXPECT_LE(offset, 0.1 + 1e-17) << t;
    }
    const FennoCalibration tiny = {0, 20, 1.0 / 3, 40.1, 1.0 / 3 + 2e-16};
    for (double t = 20.05; t < 40.1; t += 0.37)
    {
        const double offset = tiny.offsetAt(t);
        EXPECT_TRUE(offset >= tiny.lowerOffset && offset <= tiny.upperOffset) << t;
    }
}

TEST(FennoCalibrationTest, TheBoardsBlockHoldsOffsetsInThousandthsAndSetpointsInTenths)
{
    const FennoCalibration calibration = {-1.2345, 20.06, 0.1235, 110.0, -2.0};
    // Each value is a signed 16-bit number, high byte first: 0xFB2E is -1234 and 0x044C is 1100,
    // that is 110.0 in tenths.
    const FennoCalibration::Block block = calibration.toBlock();
    // -1234.5 rounds to -1234 (floor of x + 0.5), 200.6 to 201, 123.5 to 124.
    const FennoCalibration::Block expected = {0xFB, 0x2E, 0x00, 0xC9, 0x00, 0x7C, 0x04, 0x4C, 0xF8, 0x30};
    EXPECT_EQ(expected, block);
    // Reading back gives the rounded values, not the originals: 20.06 returns as 20.1.
    const FennoCalibration back = FennoCalibration::fromBlock(block);
    EXPECT_DOUBLE_EQ(-1.234, back.sensorOffset);
    EXPECT_DOUBLE_EQ(20.1, back.lowerSetpoint);
    EXPECT_DOUBLE_EQ(0.124, back.lowerOffset);
    EXPECT_DOUBLE_EQ(110.0, back.upperSetpoint);
    EXPECT_DOUBLE_EQ(-2.0, back.upperOffset);
}
}  // namespace
