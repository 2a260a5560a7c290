/*
 * Checks the conversions of the Y, theta and Z motors against worked-out numbers, on motors that
 * have not gone through INIT. Tables of cases run through motorOf, which reaches each axis as its
 * common base class, so the overrides of the axis are what is tested. The expected numbers include
 * the uneven rounding of positive and negative positions, the -1 for values without a conversion,
 * and the lines written by the traced forms.
 */
#include "MotorTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
// The order matters: UnitsAndDistances uses the values 0, 1 and 2 as indexes into its expected
// units.
enum Axis
{
    Y,
    THETA,
    Z
};

PelkoBLDCMotor& motorOf(MotorCell& cell, Axis axis)
{
    // The casts give the branches of the conditional one common type.
    return axis == Y ? static_cast<PelkoBLDCMotor&>(*cell.y)
                     : axis == THETA ? static_cast<PelkoBLDCMotor&>(*cell.theta) : *cell.z;
}
}  // namespace

// Straight from construction (theta on its built-in set: gear ratio 50, counts running negative), before
// any INIT phase.
TEST(AxisConversionTest, PositionsBothWaysPerAxis)
{
    MotorCell cell(false);
    struct Case
    {
        Axis axis;
        double position;
        int32_t counts;
    };
    // Y and Z have 1.6384 counts per um. At 100 um Y computes 164.34, cut to 164 and negated; at
    // -100 um it computes -163.34, cut to -163, hence -164 and 163. At 360 deg theta computes
    // -3276800 plus 0.5, cut to -3276799.
    const Case toCounts[] = {
        {Y, 100.0, -164},      {Y, 0.0, 0},         {Y, -100.0, 163},     {Y, 0.3, 0},
        {Y, 300000.0, -491520}, {Z, 163500.0, 267878}, {Z, 0.0, 0},        {Z, -163500.0, -267877},
        {Z, 100.0, 164},       {THETA, 10.0, -91021}, {THETA, 0.0, 0},     {THETA, -10.0, 91022},
        {THETA, 360.0, -3276799},
    };
    for (const Case& each : toCounts)
    {
        SCOPED_TRACE(std::to_string(each.axis) + ": " + std::to_string(each.position));
        EXPECT_EQ(motorOf(cell, each.axis).positionToCounts(each.position), each.counts);
    }
    const Case toPosition[] = {
        {Y, 100.0, -164}, {Y, 0.0, 0},         {Y, -100.0, 164},      {Y, -1.0, 2},
        {Z, 163500.0, 267878}, {Z, 100.0, 164}, {Z, -100.0, -164},    {Z, 0.0, 0},
        {THETA, 0.0, 0},  {THETA, -10.0, 91022}, {THETA, 1.0, -9102},
    };
    for (const Case& each : toPosition)
    {
        SCOPED_TRACE(std::to_string(each.axis) + ": " + std::to_string(each.counts));
        const double position = motorOf(cell, each.axis).countsToPosition(each.counts);
        // Theta returns fractions of a degree, about 0.00011 per count, so it is compared within
        // 1e-4; the linear axes return whole um and must match exactly.
        if (each.axis == THETA)
            EXPECT_NEAR(position, each.position, 1e-4);
        else
            EXPECT_EQ(position, each.position);
    }
    // Uses -91022 rather than the -91021 that 10 deg converts to, which would come back as 9.99987
    // and miss the tolerance.
    EXPECT_NEAR(cell.theta->countsToPosition(-91022), 10.0, 1e-4);
}

TEST(AxisConversionTest, SpeedsAndAccelerationsBothWaysWithTheirEdges)
{
    MotorCell cell(false);
    const double thetaFactor = 50.0 * 65536.0 / 360.0;
    struct Case
    {
        Axis axis;
        double value;
        double speedCounts;
        double accCounts;
    };
    // The edge is zero: the linear axes give -1 for speed and acceleration, theta gives speed 0
    // and acceleration -1. Y at 500000 um/s is 819.2, rounded to 819, while the acceleration keeps
    // its fraction.
    const Case cases[] = {
        {Y, 500000.0, 819.0, 0.8192},
        {Y, 0.0, -1.0, -1.0},
        {Y, -100.0, -1.0, -1.0},
        {Y, 1000.0, 2.0, 0.0016384},
        {Z, 100000.0, 164.0, 0.16384},
        {Z, 0.0, -1.0, -1.0},
        {THETA, 210.0, 1911.0, thetaFactor * 210.0 / 1000000.0},
        {THETA, 0.0, 0.0, -1.0},
        {THETA, -5.0, -1.0, -1.0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.axis) + ": " + std::to_string(each.value));
        PelkoBLDCMotor& motor = motorOf(cell, each.axis);
        EXPECT_EQ(motor.speedToCounts(each.value), each.speedCounts);
        EXPECT_NEAR(motor.accToCounts(each.value), each.accCounts, 1e-12);
    }
    struct Back
    {
        Axis axis;
        double counts;
        double speed;
        double acc;
    };
    // The counts may have fractions here, so 819.2 comes back as 500000 um/s; a theta count equal
    // to its factor gives 1000 deg/s.
    const Back back[] = {
        {Y, 819.2, 500000.0, 500000000.0},
        {Y, 0.0, -1.0, -1.0},
        {Z, -3.0, -1.0, -1.0},
        {Z, 1.6384, 1000.0, 1000000.0},
        {THETA, 0.0, 0.0, -1.0},
        {THETA, thetaFactor, 1000.0, 1000000.0},
        {THETA, -1.0, -1.0, -1.0},
    };
    for (const Back& each : back)
    {
        SCOPED_TRACE(std::to_string(each.axis) + ": " + std::to_string(each.counts));
        PelkoBLDCMotor& motor = motorOf(cell, each.axis);
        EXPECT_NEAR(motor.countsToSpeed(each.counts), each.speed, 1e-6);
        EXPECT_NEAR(motor.countsToAcc(each.counts), each.acc, 1e-3);
    }
}

TEST(AxisConversionTest, UnitsAndDistances)
{
    MotorCell cell(false);
    const std::vector<std::string> expected[] = {
        {"um", "um/s", "um/s^2"}, {"deg", "deg/s", "deg/s^2"}, {"um", "um/s", "um/s^2"}};
    for (Axis axis : {Y, THETA, Z})
    {
        PelkoBLDCMotor& motor = motorOf(cell, axis);
        EXPECT_EQ((std::vector<std::string>{motor.positionUnit(), motor.speedUnit(), motor.accUnit()}),
                  expected[axis]);
    }
    // Distances have no direction, whichever way the axis counts.
    EXPECT_EQ(cell.y->distanceToCounts(100.0), 164);
    EXPECT_EQ(cell.z->distanceToCounts(100.0), 164);
    // As a position 10 deg is -91021; the distance has the same size without the sign.
    EXPECT_EQ(cell.theta->distanceToCounts(10.0), 91021);
    EXPECT_EQ(cell.y->countsToDistance(164), 100.0);
}

TEST(AxisConversionTest, TheTransportsYCountsAreThoseOfTheMotor)
{
    MotorCell cell(false);
    // 0.3 and 0.31 lie on either side of a rounding step: with the half count added, 0.3 reaches
    // 0.99 and gives 0 counts, 0.31 reaches 1.008 and gives -1.
    for (double position : {-300000.0, -100.0, -0.3, 0.0, 0.3, 0.31, 99.7, 100.0, 123456.7, 300000.0})
    {
        SCOPED_TRACE(position);
        EXPECT_EQ(YAxisMotor::yPositionToCounts(position), cell.y->positionToCounts(position));
    }
}

TEST(AxisConversionTest, TracedFormsWriteOneLineInTheAxisScope)
{
    MotorCell cell(false);
    cell.TraceScopes({"YAxisMotor", "ThetaMotor", "ZAxisMotor"});
    struct Case
    {
        std::function<double()> call;
        double result;
        const char* line;
    };
    const Case cases[] = {
        {[&] { return cell.y->positionToCountsTraced(100.0); }, -164, "____ y pos=100um -> -164Cnts"},
        {[&] { return cell.y->speedToCountsTraced(1000.0); }, 2, "____ y speed=1000um/s -> 2Cnts/ms"},
        {[&] { return cell.y->countsToPositionTraced(-164); }, 100, "____ y pos=-164Cnts -> 100um"},
        {[&] { return cell.y->countsToSpeedTraced(0); }, -1, "____ y speed=0Cnts/ms -> -1um/s"},
        {[&] { return cell.theta->positionToCountsTraced(10.0); }, -91021, "____ theta pos=10deg -> -91021Cnts"},
        {[&] { return cell.theta->speedToCountsTraced(0.0); }, 0, "____ theta speed=0deg/s -> 0Cnts/ms"},
        {[&] { return cell.z->positionToCountsTraced(163500.0); }, 267878, "____ z pos=163500um -> 267878Cnts"},
        {[&] { return cell.z->speedToCountsTraced(-5.0); }, -1, "____ z speed=-5um/s -> -1Cnts/ms"},
        {[&] { return cell.z->countsToPositionTraced(164); }, 100, "____ z pos=164Cnts -> 100um"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.line);
        double result = 0;
        cell.Run([&] { result = each.call(); });
        EXPECT_EQ(result, each.result);
        // The line is awaited and searched for among those taken, so it may arrive late or between
        // others.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> taken = cell.lines->Lines();
            return std::find(taken.begin(), taken.end(), each.line) != taken.end();
        }));
    }
}
