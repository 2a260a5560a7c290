/*
 * Checks the value types of the robot's coordinate handling and the free functions that work on
 * them, mostly by running tables of inputs against expected results. The tests cover text forms,
 * constructors and unit conversion, effective radii, validity checks against clamps, angle helpers
 * and the lookup of motors by axis number. They share no fixture, but two of them change
 * process-wide state, the global locale and the motor registry. Both save the earlier state first
 * and put it back, so the order of the tests does not matter.
 */
#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RTP.h"
#include "RobotAxisBounds.h"
#include "RobotMotorRegistry.h"
#include "TranslationValidity.h"
#include "Vector3.h"

#include <gtest/gtest.h>

#include <locale>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Needed because RCP's Theta_corr and the second argument of the angle helpers are in radians,
// while the texts and the theta values are in degrees.
constexpr double PI = 3.141592653589793;

TEST(RobotValueTypesTest, TextFormsOfPositionsToolsAndCalibrations)
{
    // Selectors 3 and -1 are both expected to print as POSE_YT_AUTO, the same name a default
    // position shows.
    PhysPosXYZ xyzSelector3(1.5, -2.25, 0.0, 3);
    PhysPosXYZ xyzSelectorMinus(1.0, 2.0, 3.0, -1);
    PhysPosYTZ ytzRange4(10.0, 90.5, -28600.0);
    // Pose range 4 must print as POSE_UNKNOWN, as must -2 in the last row of the table.
    ytzRange4.poseRange = 4;
    PhysPosYTZ ytzInverse(1.0, 2.0);
    ytzInverse.poseSelector = POSE_YT_INVERSE;
    ytzInverse.poseRange = POSE_ABOVE_360;
    TranslationValidity invalid;
    invalid.ValidYTZ_YPos = 0;
    // Numbers are expected with six significant digits and no trailing zeros, so 1234567 becomes
    // 1.23457e+06. RCP turns its angle into degrees for the text: 0.01 rad * 180 / PI = 0.572958.
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {PhysPosXYZ().toString(), "PhysPosXYZ(0um, 0um, 0um, POSE_YT_AUTO, POSE_UNKNOWN)"},
        {PhysPosYTZ().toString(), "PhysPosYTZ(0um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN)"},
        {xyzSelector3.toString(), "PhysPosXYZ(1.5um, -2.25um, 0um, POSE_YT_AUTO, POSE_UNKNOWN)"},
        {xyzSelectorMinus.toString(), "PhysPosXYZ(1um, 2um, 3um, POSE_YT_AUTO, POSE_UNKNOWN)"},
        {ytzRange4.toString(), "PhysPosYTZ(10um, 90.5deg, -28600um, POSE_YT_SPECIFIC, POSE_UNKNOWN)"},
        {ytzInverse.toString(), "PhysPosYTZ(1um, 2deg, 0um, POSE_YT_INVERSE, POSE_ABOVE_360)"},
        {PhysPosXYZ(1234567.0, 0.1234567).toString(), "PhysPosXYZ(1.23457e+06um, 0.123457um, 0um, POSE_YT_AUTO, POSE_UNKNOWN)"},
        {TranslationValidity().toString(), "(ValidXYZ_XPos=1, ValidYTZ_YPos=1, ValidYTZ_Angle=1)"},
        {invalid.toString(), "(ValidXYZ_XPos=1, ValidYTZ_YPos=0, ValidYTZ_Angle=1)"},
        {RCP(PI / 180.0, 0.0).toString(), "RCP(Theta_corr=1deg,Radius_corr=0um)"},
        {RCP(0.01, 100.0).toString(), "RCP(Theta_corr=0.572958deg,Radius_corr=100um)"},
        {RTP::needleTool().toString(), "RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg)"},
        {RTP::fcValveTool().toString(), "RTP(Name=FCValve-T,ToolIdx=2,Radius=158000um,Theta_offset=4.65deg)"},
        {RTP::reflectionSensorBeamTool().toString(),
         "RTP(Name=RflctnSensorBeam-T,ToolIdx=4,Radius=151600um,Theta_offset=8.68deg)"},
        {RTP::reflectionSensorDetectorTool().toString(),
         "RTP(Name=RflctnSensorDetector-T,ToolIdx=4,Radius=152600um,Theta_offset=8.68deg)"},
        {RTP::ytVirtualTool().toString(), "RTP(Name=YTVirtual-T,ToolIdx=0,Radius=156000um,Theta_offset=0deg)"},
        {PoseRangeText(POSE_BELOW_0), "POSE_BELOW_0"},
        {PoseRangeText(POSE_0_180), "POSE_0_180"},
        {PoseRangeText(POSE_180_360), "POSE_180_360"},
        {PoseRangeText(-2), "POSE_UNKNOWN"},
    };
    // No trace label is needed here, because a failure prints both texts and so identifies its
    // row.
    for (const auto& each : cases)
        EXPECT_EQ(each.expected, each.text);
}

// A process locale whose numbers take a decimal comma and group their thousands.
struct CommaNumbers : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The escape is a character of value 3, not the digit '3'; the facet reads it as a group size
    // of three, repeated to the left.
    std::string do_grouping() const override { return "\3"; }
};

TEST(RobotValueTypesTest, TextsKeepTheClassicNumberFormInAnyProcessLocale)
{
    // The locale owns the facet and deletes it with its last reference. A newly built stream takes
    // the global locale, so without a fixed locale in toString 1234.5 would come out as 1.234,5.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    const std::string text = PhysPosXYZ(1.5, 1234.5).toString() + RCP(0.0, 25000.25).toString();
    // Restored before the check, so that neither the failure message nor a later test runs under
    // the comma locale.
    std::locale::global(before);
    // 25000.25 shows as 25000.2 because six significant digits leave one decimal and the exact tie
    // rounds to the even digit.
    EXPECT_EQ("PhysPosXYZ(1.5um, 1234.5um, 0um, POSE_YT_AUTO, POSE_UNKNOWN)RCP(Theta_corr=0deg,Radius_corr=25000.2um)",
              text);
}

TEST(RobotValueTypesTest, ConstructorsGiveTheirPoseWordsAndMillimetresBecomeMicrometres)
{
    // The vector is in millimetres and the position in micrometres: 1.5 becomes 1500, and toVector
    // divides it back to 1.5.
    const PhysPosXYZ fromVector(Vector3(1.5, -2.0, 0.25));
    EXPECT_DOUBLE_EQ(1500.0, fromVector.x);
    EXPECT_DOUBLE_EQ(-2000.0, fromVector.y);
    EXPECT_DOUBLE_EQ(250.0, fromVector.z);
    EXPECT_EQ(POSE_YT_AUTO, fromVector.poseSelector);
    EXPECT_EQ(POSE_UNKNOWN, fromVector.poseRange);
    const Vector3 back = fromVector.toVector();
    EXPECT_DOUBLE_EQ(1.5, back.X);
    EXPECT_DOUBLE_EQ(-2.0, back.Y);
    EXPECT_DOUBLE_EQ(0.25, back.Z);

    const PhysPosXYZ withSelector(1.0, 2.0, 3.0, POSE_YT_INVERSE);
    EXPECT_EQ(POSE_YT_INVERSE, withSelector.poseSelector);
    EXPECT_EQ(POSE_UNKNOWN, withSelector.poseRange);
    const PhysPosYTZ joint(1.0, 2.0);
    EXPECT_EQ(0.0, joint.z);
    EXPECT_EQ(POSE_YT_SPECIFIC, joint.poseSelector);
    EXPECT_EQ(POSE_UNKNOWN, joint.poseRange);
    EXPECT_EQ(1, RTP::needleTool().ToolIdx);
    // Comparing addresses shows that zero() returns a reference to one shared object, not a fresh
    // copy.
    EXPECT_EQ(&RCP::zero(), &RCP::zero());
    EXPECT_EQ(0.0, RCP::zero().Theta_corr);
    EXPECT_EQ(0.0, RCP::zero().Radius_corr);
}

TEST(RobotValueTypesTest, EffectiveRadiusNeverBelowTenMicrometresAndTheDetectorRadiusFollowsZ)
{
    // The nominal radius is 156000, so a correction of -155989 gives 11 and -155990 gives exactly
    // 10. With -200000 the sum would be -44000, and the floor of 10 takes over.
    const struct
    {
        double radiusCorr;
        double expected;
    } radii[] = {{0.0, 156000.0}, {100.0, 156100.0}, {-155990.0, 10.0}, {-156000.0, 10.0}, {-200000.0, 10.0},
                 {-155989.0, 11.0}};
    for (const auto& each : radii)
    {
        SCOPED_TRACE(each.radiusCorr);
        EXPECT_DOUBLE_EQ(each.expected, EffectiveToolRadius(RTP::needleTool(), RCP(0.0, each.radiusCorr)));
    }
    // The radius grows linearly with z, by 1000 over the 41800 from -28600 to 13200, which is 1
    // per 41.8. At z = 0 that gives 152600 + 684.2.
    EXPECT_DOUBLE_EQ(152600.0, DetectorRadiusForZ(-28600.0));
    EXPECT_NEAR(153600.0, DetectorRadiusForZ(13200.0), 1e-6);
    EXPECT_NEAR(152600.0 + 28600.0 / 41.8, DetectorRadiusForZ(0.0), 1e-6);
}

// A slightly overshooting position counts as valid and is then pulled back to the axis: y = 323250
// passes the check, whose limit is 323300, and clamps to 323200.
TEST(RobotValueTypesTest, ValidityBoundsAreWiderThanTheClamps)
{
    const struct
    {
        double y;
        bool valid;
    } ys[] = {{-100.0, true}, {323300.0, true}, {-100.5, false}, {323300.5, false}, {0.0, true}};
    for (const auto& each : ys)
    {
        SCOPED_TRACE(each.y);
        TranslationValidity validity;
        // The flags start at 1, so the other one is cleared first; a check that wrote it as well
        // would show.
        validity.ValidYTZ_Angle = 0;
        CheckYTZ_YPos(PhysPosYTZ(each.y, 0.0), validity);
        EXPECT_EQ(each.valid ? 1 : 0, validity.ValidYTZ_YPos);
        EXPECT_EQ(0, validity.ValidYTZ_Angle) << "only its own flag is set";
    }
    const struct
    {
        double theta;
        bool valid;
    } thetas[] = {{371.1, true}, {371.2, false}, {-11.1, true}, {-11.2, false}};
    for (const auto& each : thetas)
    {
        SCOPED_TRACE(each.theta);
        TranslationValidity validity;
        validity.ValidYTZ_YPos = 0;
        CheckYTZ_Angle(PhysPosYTZ(0.0, each.theta), validity);
        EXPECT_EQ(each.valid ? 1 : 0, validity.ValidYTZ_Angle);
        EXPECT_EQ(0, validity.ValidYTZ_YPos);
    }
    const struct
    {
        double x;
        double radiusCorr;
        bool reachable;
    } xs[] = {{156050.0, 0.0, true}, {156051.0, 0.0, false}, {-156050.0, 0.0, true}, {60.0, -200000.0, true},
              {61.0, -200000.0, false}};
    for (const auto& each : xs)
    {
        SCOPED_TRACE(each.x);
        TranslationValidity validity;
        CheckXYZReachable(PhysPosXYZ(each.x, 0.0), RTP::needleTool(), RCP(0.0, each.radiusCorr), validity);
        EXPECT_EQ(each.reachable ? 1 : 0, validity.ValidXYZ_XPos);
    }

    const struct
    {
        double y;
        double clamped;
    } yClamps[] = {{-50.0, 0.0}, {323250.0, 323200.0}, {1000.0, 1000.0}};
    for (const auto& each : yClamps)
    {
        // The output starts with values that differ from the input's 45 and 3, so copying the
        // whole position would be noticed.
        PhysPosYTZ out(7.0, 8.0, 9.0);
        ClampYToAxis(PhysPosYTZ(each.y, 45.0, 3.0), out);
        EXPECT_EQ(each.clamped, out.y);
        EXPECT_EQ(8.0, out.theta) << "only y is written";
        EXPECT_EQ(9.0, out.z);
    }
    const struct
    {
        double theta;
        double clamped;
    } thetaClamps[] = {{-11.05, -11.0}, {371.05, 371.0}, {90.0, 90.0}};
    for (const auto& each : thetaClamps)
    {
        double out = 0.0;
        ClampThetaToAxis(each.theta, out);
        EXPECT_EQ(each.clamped, out);
    }
    double x = 0.0;
    ClampXToToolRadius(PhysPosXYZ(-156040.0, 0.0), RTP::needleTool(), RCP(), x);
    EXPECT_EQ(-156000.0, x);
    // The correction widens the limit to 156100, so 156040 stays as it is, while the uncorrected
    // tool above cuts -156040 to -156000.
    ClampXToToolRadius(PhysPosXYZ(156040.0, 0.0), RTP::needleTool(), RCP(0.0, 100.0), x);
    EXPECT_EQ(156040.0, x);
}

TEST(RobotValueTypesTest, AngleHelpersWorkInDegrees)
{
    // PI / 18 is 10 degrees, hence 90 + 10 and 90 - 10; the tolerance absorbs the rounding of the
    // conversion.
    EXPECT_NEAR(100.0, ThetaFromAngle(90.0, PI / 18.0), 1e-12);
    EXPECT_NEAR(80.0, ThetaMinusAngle(90.0, PI / 18.0), 1e-12);
    EXPECT_EQ(1000.0, MmToUmFactor());
}

TEST(RobotValueTypesTest, MotorForAxisAnswersTheThreeAxesAndLeavesOutAloneForAnyOther)
{
    RobotMotorRegistry& registry = RobotMotorRegistry::instance();
    EXPECT_EQ(&registry, &RobotMotorRegistry::instance());
    // The registry is one object for the whole process, so its pointers are kept for the end of
    // the test.
    YAxisMotor* const savedY = registry.yMotor;
    ThetaMotor* const savedTheta = registry.thetaMotor;
    ZAxisMotor* const savedZ = registry.zMotor;
    // The registry never looks through its pointers, so tokens stand for the motors here.
    int tokens[3];
    // The arguments go in as Y, theta, Z, but the axis numbers run Z = 0, Y = 1, theta = 2. The
    // token indices follow the axis numbers, so the loop can compare them directly.
    registry.setMotors(reinterpret_cast<YAxisMotor*>(&tokens[1]), reinterpret_cast<ThetaMotor*>(&tokens[2]),
                       reinterpret_cast<ZAxisMotor*>(&tokens[0]));
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        void* out = nullptr;
        EXPECT_TRUE(registry.motorForAxis(axis, out));
        EXPECT_EQ(&tokens[axis], out) << axis;
    }
    for (const int32_t axis : {3, -1})
    {
        // Starts non-null, so a lookup that cleared the output on refusal would fail the test.
        void* out = &tokens;
        EXPECT_FALSE(registry.motorForAxis(axis, out));
        EXPECT_EQ(static_cast<void*>(&tokens), out);
    }
    // The tokens die with this function, so the registry must not keep pointing at them. EXPECT
    // checks carry on after a failure and reach this line; an ASSERT above would return before it.
    registry.setMotors(savedY, savedTheta, savedZ);
}
}  // namespace
