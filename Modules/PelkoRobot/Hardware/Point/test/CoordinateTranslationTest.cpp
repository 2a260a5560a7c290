/*
 * Checks the coordinate translations against numbers that can be worked out by hand, then by round
 * trips over tools, calibrations and angles. The free functions come first: the choice of side,
 * refusals, the mirror calibration and the walk in a band. The translation objects follow, which
 * must keep both frames, names, texts and radius consistent, and the last test pins the trace
 * lines. Most numbers use the needle, whose radius of 156000 and zero offset keep the sums simple,
 * with a pivot offset of 65000.
 */
#include "FullParametricTranslation.h"
#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RTP.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Serves micrometres and degrees alike; it absorbs rounding, not differences in geometry.
constexpr double TOLERANCE = 1e-6;

// With the default range, POSE_YT_SPECIFIC names no side and would fall back to the automatic one.
PhysPosXYZ Cartesian(double x, double y, int32_t selector, int32_t range = POSE_UNKNOWN)
{
    PhysPosXYZ position(x, y, 0.0, selector);
    position.poseRange = range;
    return position;
}

TEST(CoordinateTranslationTest, ReferenceValuesOfTheNeedle)
{
    const RTP& needle = RTP::needleTool();
    PhysPosXYZ xyz;
    // At 90 degrees the arm points along +y, so y is 1000 + 65000 + 156000 = 222000.
    TranslationValidity validity = TranslateToXYZFullParametric(PhysPosYTZ(1000.0, 90.0), needle, RCP::zero(), xyz, false);
    EXPECT_TRUE(validity.allValid());
    // The cosine of the double nearest to pi / 2 is about 6e-17, not 0; times 156000 that is just
    // under 1e-11.
    EXPECT_NEAR(0.0, xyz.x, 1e-11);
    EXPECT_NEAR(222000.0, xyz.y, TOLERANCE);
    // The joint position was built without naming a selector and carries POSE_YT_SPECIFIC, which
    // the translation passes on.
    EXPECT_EQ(POSE_YT_SPECIFIC, xyz.poseSelector);
    EXPECT_EQ(POSE_0_180, xyz.poseRange);

    // At y 222000 the pivot's share is 222000 - 65000 = 157000. The arm toward smaller y needs
    // joint y 157000 + 156000 = 313000, the arm toward larger y needs 1000. The rows with -90 and
    // 450 degrees are the same two arm directions one turn away, reachable only by naming the
    // range.
    const struct
    {
        PhysPosXYZ from;
        double y;
        double theta;
        int32_t selector;
        int32_t range;
    } sides[] = {
        {Cartesian(0.0, 222000.0, POSE_YT_AUTO), 313000.0, 270.0, POSE_YT_AUTO, POSE_180_360},
        {Cartesian(0.0, 222000.0, POSE_YT_INVERSE), 1000.0, 90.0, POSE_YT_INVERSE, POSE_0_180},
        {Cartesian(0.0, 222000.0, POSE_YT_SPECIFIC, POSE_0_180), 1000.0, 90.0, POSE_YT_SPECIFIC, POSE_0_180},
        {Cartesian(0.0, 222000.0, POSE_YT_SPECIFIC, 7), 313000.0, 270.0, POSE_YT_AUTO, POSE_180_360},
        {Cartesian(0.0, 222000.0, POSE_YT_SPECIFIC, POSE_BELOW_0), 313000.0, -90.0, POSE_YT_SPECIFIC, POSE_BELOW_0},
        {Cartesian(0.0, 222000.0, POSE_YT_SPECIFIC, POSE_ABOVE_360), 1000.0, 450.0, POSE_YT_SPECIFIC, POSE_ABOVE_360},
        // At and above the dividing y the arm points toward larger y; the inverse points back.
        {Cartesian(0.0, 229500.0, POSE_YT_AUTO), 8500.0, 90.0, POSE_YT_AUTO, POSE_0_180},
        {Cartesian(0.0, 229500.0, POSE_YT_INVERSE), 320500.0, 270.0, POSE_YT_INVERSE, POSE_180_360},
        // Any other selector is automatic and passed on unchanged.
        {Cartesian(0.0, 222000.0, 5), 313000.0, 270.0, 5, POSE_180_360},
        // Just within reach: treated as the tool's radius, the arm along +x.
        {Cartesian(156050.0, 300000.0, POSE_YT_AUTO), 235000.0, 0.0, POSE_YT_AUTO, POSE_0_180},
    };
    for (const auto& each : sides)
    {
        SCOPED_TRACE(each.from.toString());
        PhysPosYTZ ytz;
        validity = TranslateToYTZFullParametric(each.from, needle, RCP::zero(), ytz);
        EXPECT_EQ(1, validity.ValidXYZ_XPos);
        EXPECT_EQ(1, validity.ValidYTZ_Angle) << "the translation to joints does not test theta";
        EXPECT_NEAR(each.y, ytz.y, TOLERANCE);
        EXPECT_NEAR(each.theta, ytz.theta, TOLERANCE);
        EXPECT_EQ(each.selector, ytz.poseSelector);
        EXPECT_EQ(each.range, ytz.poseRange);
    }
}

TEST(CoordinateTranslationTest, OutOfReachAndOutOfRangeAreReportedThroughTheValidity)
{
    const RTP& needle = RTP::needleTool();
    // Starts with nonzero values, so the text below proves that a refused translation clears every
    // coordinate.
    PhysPosYTZ ytz(5.0, 6.0, 7.0);
    // One micrometre further out than the last row of the previous test, which is still accepted;
    // the pair pins the edge of the tolerance.
    TranslationValidity validity = TranslateToYTZFullParametric(Cartesian(156051.0, 300000.0, POSE_YT_INVERSE), needle,
                                                                RCP::zero(), ytz);
    EXPECT_EQ(0, validity.ValidXYZ_XPos);
    EXPECT_EQ("PhysPosYTZ(0um, 0deg, 0um, POSE_YT_AUTO, POSE_UNKNOWN)", ytz.toString());

    double dist = 0.0;
    // The projection still reports the x as out of reach but gives a usable pose: with the arm
    // along x, joint y is 300000 - 65000 = 235000, whatever the radius.
    validity = ComputeXYZToYTZProjectionFullParametric(Cartesian(156051.0, 300000.0, POSE_YT_AUTO), needle, RCP::zero(),
                                                       ytz, dist);
    EXPECT_EQ(0, validity.ValidXYZ_XPos);
    EXPECT_NEAR(51.0, dist, TOLERANCE);
    EXPECT_NEAR(235000.0, ytz.y, TOLERANCE);
    EXPECT_NEAR(0.0, ytz.theta, TOLERANCE);
    EXPECT_EQ(POSE_0_180, ytz.poseRange);
    // Beyond -x on the automatic back side the arm points along -x: 2 pi - pi.
    validity = ComputeXYZToYTZProjectionFullParametric(Cartesian(-156100.0, 100000.0, POSE_YT_AUTO), needle, RCP::zero(),
                                                       ytz, dist);
    // The distance is 156100 - 156000, taken from the absolute x; joint y is 100000 - 65000.
    EXPECT_NEAR(100.0, dist, TOLERANCE);
    EXPECT_NEAR(35000.0, ytz.y, TOLERANCE);
    EXPECT_NEAR(180.0, ytz.theta, TOLERANCE);
    EXPECT_EQ(POSE_180_360, ytz.poseRange);
    // Within reach the projection is the translation and its distance 0.
    validity = ComputeXYZToYTZProjectionFullParametric(Cartesian(0.0, 222000.0, POSE_YT_AUTO), needle, RCP::zero(),
                                                       ytz, dist);
    EXPECT_TRUE(validity.allValid());
    // An exact comparison is right here, because the distance is assigned and not computed.
    EXPECT_EQ(0.0, dist);
    EXPECT_NEAR(313000.0, ytz.y, TOLERANCE);

    // Holds values and a selector that must all be replaced; the selector expected below comes
    // from the joint position.
    PhysPosXYZ xyz(1.0, 2.0, 3.0, POSE_YT_INVERSE);
    validity = TranslateToXYZFullParametric(PhysPosYTZ(1000.0, 371.2), needle, RCP::zero(), xyz, false);
    EXPECT_EQ(0, validity.ValidYTZ_Angle);
    // POSE_0_180 is what the untouched angle 0 gives, not a side that was found.
    EXPECT_EQ("PhysPosXYZ(0um, 0um, 0um, POSE_YT_SPECIFIC, POSE_0_180)", xyz.toString());
    validity = TranslateToXYZFullParametric(PhysPosYTZ(323300.5, 90.0), needle, RCP::zero(), xyz, false);
    EXPECT_EQ(0, validity.ValidYTZ_YPos);
    EXPECT_EQ(0.0, xyz.y);
    // The same position passes once the y check is skipped, and the arm along +y adds pivot offset
    // and radius to the joint y.
    validity = TranslateToXYZFullParametric(PhysPosYTZ(323300.5, 90.0), needle, RCP::zero(), xyz, true);
    EXPECT_TRUE(validity.allValid());
    EXPECT_NEAR(323300.5 + 65000.0 + 156000.0, xyz.y, TOLERANCE);
    // The translation to joints tests the joint y it finds.
    validity = TranslateToYTZFullParametric(Cartesian(0.0, 600000.0, POSE_YT_AUTO), needle, RCP::zero(), ytz);
    EXPECT_EQ(0, validity.ValidYTZ_YPos);
    // 600000 - 65000 - 156000 = 379000: the joint position is filled in although its y is flagged
    // as invalid.
    EXPECT_NEAR(379000.0, ytz.y, TOLERANCE);
}

// Goes from joints to Cartesian and back. This holds only if both directions use the same signs
// for offset and correction, and if the range found on the way there leads the way back to the
// same side and turn.
TEST(CoordinateTranslationTest, JointPositionsComeBackFromCartesianForEveryTool)
{
    const RTP* tools[] = {&RTP::needleTool(), &RTP::fcValveTool(), &RTP::reflectionSensorBeamTool(),
                          &RTP::reflectionSensorDetectorTool(), &RTP::ytVirtualTool()};
    // Corrections of both signs, in radians and micrometres, so that a swapped sign in either
    // direction shows up.
    const RCP calibrations[] = {RCP::zero(), RCP(0.01, 100.0), RCP(-0.02, -250.0)};
    // Theta takes 51 values from -11 to 364, which with each tool and calibration reaches all four
    // pose ranges. The step of 7.5 is exact in binary, so the loop variable does not drift.
    for (const RTP* tool : tools)
        for (const RCP& rcp : calibrations)
            for (const double y : {0.0, 120000.0, 323000.0})
                for (double theta = -11.0; theta <= 371.0; theta += 7.5)
                    for (const int32_t selector : {POSE_YT_AUTO, POSE_YT_INVERSE, POSE_YT_SPECIFIC})
                    {
                        SCOPED_TRACE(tool->Name + " " + rcp.toString() + " y=" + std::to_string(y) +
                                     " theta=" + std::to_string(theta) + " selector=" + std::to_string(selector));
                        PhysPosYTZ joint(y, theta, -1000.0);
                        joint.poseSelector = selector;
                        PhysPosXYZ xyz;
                        ASSERT_TRUE(TranslateToXYZFullParametric(joint, *tool, rcp, xyz, false).allValid());
                        // The way back names the side the way there found.
                        xyz.poseSelector = POSE_YT_SPECIFIC;
                        PhysPosYTZ back;
                        ASSERT_TRUE(TranslateToYTZFullParametric(xyz, *tool, rcp, back).allValid());
                        // Where the arm lies near the x axis, 1 - q * q loses digits and the root
                        // is multiplied by the radius, so y needs a wider bound than theta.
                        EXPECT_NEAR(y, back.y, 1e-4);
                        EXPECT_NEAR(theta, back.theta, 1e-7);
                        // Compared exactly, since z is copied through both translations without
                        // arithmetic.
                        EXPECT_EQ(-1000.0, back.z);
                        EXPECT_EQ(xyz.poseRange, back.poseRange);
                    }
}

TEST(CoordinateTranslationTest, MirrorPosesGiveTheCalibrationOrAreRefused)
{
    const PhysPosYTZ low(17124.343, 71.891436);
    const PhysPosYTZ high(312875.657, 289.254480);
    RCP rcp;
    // The mean of the angles is 180.572958 degrees, so Theta_corr is 0.572958 degrees or 0.01
    // radians. The effective angle is 71.318478 degrees, and 295751.314 / (2 sin) gives a radius
    // of about 156100, which is 100 more than the needle's.
    ASSERT_TRUE(ComputeRCPFromMirrorPoses(low, high, RTP::needleTool(), rcp));
    // The poses are given to the printed precision: so is the calibration found.
    EXPECT_NEAR(0.01, rcp.Theta_corr, 1e-7);
    EXPECT_NEAR(100.0, rcp.Radius_corr, 0.01);
    RCP swapped;
    // With the high pose first the function has to swap the pair itself; the result must be the
    // same.
    ASSERT_TRUE(ComputeRCPFromMirrorPoses(high, low, RTP::needleTool(), swapped));
    EXPECT_EQ(rcp.toString(), swapped.toString());

    // The first pair fails on the effective angle: k = 95.95 - 180 = -84.05 and h = 120 + 84.05 =
    // 204.05 degrees, above 171. The second fails on the order of y, the third with h = 2 degrees.
    const struct
    {
        PhysPosYTZ first;
        PhysPosYTZ second;
    } refused[] = {
        {PhysPosYTZ(17124.343, 120.0), PhysPosYTZ(312875.657, 71.891436)},   // both below 180 degrees
        {PhysPosYTZ(312875.657, 71.891436), PhysPosYTZ(17124.343, 289.25448)},  // the high pose has the smaller y
        {PhysPosYTZ(1000.0, 2.0), PhysPosYTZ(2000.0, 358.0)},               // effective angle below 9 degrees
    };
    for (const auto& each : refused)
    {
        SCOPED_TRACE(each.first.toString() + " " + each.second.toString());
        // Recognizable values, to show that a refusal leaves the caller's calibration alone.
        RCP untouched(1.0, 2.0);
        EXPECT_FALSE(ComputeRCPFromMirrorPoses(each.first, each.second, RTP::needleTool(), untouched));
        EXPECT_EQ(1.0, untouched.Theta_corr);
        EXPECT_EQ(2.0, untouched.Radius_corr);
    }
}

TEST(CoordinateTranslationTest, TheWalkInAYBandStopsAtTheBandsEdge)
{
    const RTP& needle = RTP::needleTool();
    // The needle reaches this point at about 50.1 degrees with joint y near 65267; the goal at x =
    // 0 is 90 degrees with joint y 29000. Both joints move in proportion, so the Cartesian y is
    // not constant on the way.
    const PhysPosXYZ from = Cartesian(100000.0, 250000.0, POSE_YT_AUTO);
    const PhysPosXYZ other = Cartesian(-100000.0, 250000.0, POSE_YT_AUTO);
    PhysPosYTZ ytz;
    PhysPosXYZ xyz;
    // Moving both joints linearly toward the arm along +y, the tool point first rises above its y.
    ASSERT_TRUE(InterpolatePoseInYBand(from, other, 0.0, 0.0, 250500.0, needle, RCP::zero(), ytz, xyz));
    EXPECT_LE(xyz.y, 250500.0);
    // At the start a step raises y by about 42 um, so 150 leaves room for one step and would still
    // catch a walk that stops several steps early.
    EXPECT_GT(xyz.y, 250500.0 - 150.0) << "the last pose before the edge, one step of 0.05 deg away";
    // Far from the goal of 90 degrees, so the walk must have stopped at the band's edge.
    EXPECT_LT(ytz.theta, 89.0);
    // Translates the returned pose again to prove that pose and point belong to the same step.
    PhysPosXYZ check;
    (void)TranslateToXYZFullParametric(ytz, needle, RCP::zero(), check, true);
    EXPECT_NEAR(xyz.y, check.y, TOLERANCE);

    // A band that holds the whole walk ends at the middle point.
    ASSERT_TRUE(InterpolatePoseInYBand(from, other, 0.0, 0.0, 1e9, needle, RCP::zero(), ytz, xyz));
    // The last of the n + 2 poses is the goal itself, up to rounding.
    EXPECT_NEAR(90.0, ytz.theta, TOLERANCE);
    EXPECT_NEAR(250000.0 - 65000.0 - 156000.0, ytz.y, TOLERANCE);
    EXPECT_NEAR(250000.0, xyz.y, TOLERANCE);

    // A start outside the band, equal x, other sides or an unreachable point find nothing.
    EXPECT_FALSE(InterpolatePoseInYBand(from, other, 0.0, 0.0, 249000.0, needle, RCP::zero(), ytz, xyz));
    EXPECT_FALSE(InterpolatePoseInYBand(from, from, 0.0, 0.0, 1e9, needle, RCP::zero(), ytz, xyz));
    EXPECT_FALSE(InterpolatePoseInYBand(from, Cartesian(-100000.0, 250000.0, POSE_YT_INVERSE), 0.0, 0.0, 1e9, needle,
                                        RCP::zero(), ytz, xyz));
    // At x = -200000 the second point is beyond the needle's radius, so its translation fails
    // before any step is taken.
    EXPECT_FALSE(InterpolatePoseInYBand(from, Cartesian(-200000.0, 250000.0, POSE_YT_AUTO), 0.0, 0.0, 1e9, needle,
                                        RCP::zero(), ytz, xyz));
}

TEST(CoordinateTranslationTest, TranslationObjectsKeepBothFramesAndTheirTexts)
{
    // The position goes in through the constructor, which must mark the joint frame as given.
    RobotCoordTrans_Needle needle(PhysPosYTZ(1000.0, 0.0), RCP::zero());
    EXPECT_TRUE(needle.isFromYTZ());
    // Exact texts are possible because the cosine of 0 is exactly 1 and its sine 0: x is the
    // radius and y is 1000 + 65000. The two spaces are the indent passed in and the one toString
    // adds.
    EXPECT_EQ("RobotCoordTrans_Needle: PhysPosYTZ(1000um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN)\n"
              "  --> PhysPosXYZ(156000um, 66000um, 0um, POSE_YT_SPECIFIC, POSE_0_180)\n"
              "  Status=(ValidXYZ_XPos=1, ValidYTZ_YPos=1, ValidYTZ_Angle=1)",
              needle.toString(" "));
    EXPECT_EQ(needle.toString("") + "\n RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg),"
                                    "RCP(Theta_corr=0deg,Radius_corr=0um)",
              needle.toStringWithParams(""));
    // Setting the other frame on the same object must move the mark and turn the order of the text
    // round.
    needle.setXYZ(Cartesian(0.0, 222000.0, POSE_YT_AUTO));
    EXPECT_TRUE(needle.isFromXYZ());
    // Position 0 means that the text begins with the name and the Cartesian position.
    EXPECT_EQ(0, needle.toString("").find("RobotCoordTrans_Needle: PhysPosXYZ(0um, 222000um"));
    EXPECT_NEAR(270.0, needle.ytz().theta, TOLERANCE);

    RobotCoordTrans_FCValve valve(RCP(0.01, 0.0));
    valve.setYTZ(PhysPosYTZ(1000.0, 90.0));
    // 0.01 radians are 0.5729577951308232 degrees.
    EXPECT_NEAR(90.0 - 0.5729577951308232, valve.thetaWithoutCorrection(), 1e-9);

    // Cloned through the class's own override and owned here; the name proves that the copy is not
    // cut down to the base class.
    std::unique_ptr<RobotCoordinateTranslation_Base> copy(valve.clone());
    EXPECT_STREQ("RobotCoordTrans_FCValve", copy->name());
    EXPECT_EQ(valve.toStringWithParams(""), copy->toStringWithParams(""));

    // The numbers 0, 5 and -1 stand for those without a tool of their own, which give the virtual
    // tool.
    const struct
    {
        int32_t tool;
        const char* name;
        double radius;
    } created[] = {
        {1, "RobotCoordTrans_Needle", 156000.0},
        {2, "RobotCoordTrans_FCValve", 158000.0},
        {3, "RobotCoordTrans_ReflectionSensorBeam", 151600.0},
        {4, "RobotCoordTrans_ReflectionSensorDetector", 152600.0},
        {0, "RobotCoordTrans_YTVirtualTool", 156000.0},
        {5, "RobotCoordTrans_YTVirtualTool", 156000.0},
        {-1, "RobotCoordTrans_YTVirtualTool", 156000.0},
    };
    for (const auto& each : created)
    {
        SCOPED_TRACE(each.tool);
        std::unique_ptr<RobotCoordinateTranslation_Base> made(CreateTranslationForTool(each.tool, RCP(0.0, 5.0)));
        ASSERT_NE(nullptr, made);
        EXPECT_STREQ(each.name, made->name());
        // The radius correction of 5 must stay in the calibration; it is added when translating
        // and does not change the tool.
        EXPECT_EQ(each.radius, made->tool().Radius);
        EXPECT_EQ(5.0, made->rcp().Radius_corr);
    }
}

TEST(CoordinateTranslationTest, TheDetectorsRadiusFollowsTheHeightOfEveryPositionSet)
{
    RobotCoordTrans_ReflectionSensorDetector detector(RCP::zero());
    // Exact, because at the reference height the term added to the radius is 0.
    EXPECT_EQ(152600.0, detector.tool().Radius);
    EXPECT_EQ(-28600.0, detector.detectorZ());
    EXPECT_EQ(152600.0, RobotCoordTrans_ReflectionSensorDetector().tool().Radius);

    // The constructor passes the position's z of 0 on to the radius: 152600 + 28600 / 41.8.
    RobotCoordTrans_ReflectionSensorDetector atZero(Cartesian(0.0, 300000.0, POSE_YT_AUTO), RCP::zero());
    EXPECT_NEAR(153284.2105263158, atZero.tool().Radius, 1e-6);
    EXPECT_EQ(0.0, atZero.detectorZ());
    // The height is now 41800 above the reference, which adds 41800 / 41.8 = 1000; setYTZ must
    // move the radius just as setXYZ does.
    atZero.setYTZ(PhysPosYTZ(1000.0, 90.0, 13200.0));
    EXPECT_NEAR(153600.0, atZero.tool().Radius, 1e-6);
    std::unique_ptr<RobotCoordinateTranslation_Base> copy(atZero.clone());
    EXPECT_STREQ("RobotCoordTrans_ReflectionSensorDetector", copy->name());
    // The cast is not checked at run time and relies on clone() making the same class, as the name
    // above shows.
    EXPECT_EQ(13200.0, static_cast<RobotCoordTrans_ReflectionSensorDetector&>(*copy).detectorZ());
    EXPECT_EQ(atZero.toStringWithParams(""), copy->toStringWithParams(""));
}

// Pins the wording and the order of the trace lines, down to the leading space of the projection's
// line.
TEST(CoordinateTranslationTest, TheFourFunctionsTraceTheirArgumentsAndResults)
{
    TraceServerFixture server;
    TraceTestBlock block("RobotPointTrace");
    // The scope is switched on first, in a run of its own, so that the command's effect precedes
    // the calls whose lines are collected.
    block.Run([] { TraceServer::ExecuteCommand("set RobotCoordinateTranslation stream level 1"); });
    const std::vector<std::string> lines = block.RunAndCollect([] {
        PhysPosXYZ xyz;
        PhysPosYTZ ytz;
        double dist = 0.0;
        (void)TranslateToXYZFullParametric(PhysPosYTZ(1000.0, 0.0), RTP::needleTool(), RCP::zero(), xyz, false);
        (void)TranslateToYTZFullParametric(Cartesian(0.0, 222000.0, POSE_YT_AUTO), RTP::needleTool(), RCP::zero(), ytz);
        (void)ComputeXYZToYTZProjectionFullParametric(Cartesian(156051.0, 300000.0, POSE_YT_AUTO), RTP::needleTool(),
                                                      RCP::zero(), ytz, dist);
        // The pose's tool point is (156000, 66000), 100 below the given y with equal x, hence the
        // distance of 100.
        ComputeDistanceOfXYZAndYTZFullParametric(Cartesian(156000.0, 66100.0, POSE_YT_AUTO), PhysPosYTZ(1000.0, 0.0),
                                                 RTP::needleTool(), RCP::zero(), dist);
    });
    // Done before the checks, since a failing ASSERT leaves the test at once and would skip it.
    block.Run([] { TraceServer::ExecuteCommand("clear RobotCoordinateTranslation all"); });
    // Four calls give five lines, because the distance function translates the joint position
    // first and that call traces too. The projection out of reach solves for the joints directly
    // and adds no line of another function.
    const std::vector<std::string> expected = {
        "TranslateToXYZFullParametric: PhysPosYTZ(1000um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),"
        "PhysPosXYZ(156000um, 66000um, 0um, POSE_YT_SPECIFIC, POSE_0_180),"
        "(ValidXYZ_XPos=1, ValidYTZ_YPos=1, ValidYTZ_Angle=1),"
        "RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg),RCP(Theta_corr=0deg,Radius_corr=0um)",
        "TranslateToYTZFullParametric: PhysPosXYZ(0um, 222000um, 0um, POSE_YT_AUTO, POSE_UNKNOWN),"
        "PhysPosYTZ(313000um, 270deg, 0um, POSE_YT_AUTO, POSE_180_360),"
        "(ValidXYZ_XPos=1, ValidYTZ_YPos=1, ValidYTZ_Angle=1),"
        "RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg),RCP(Theta_corr=0deg,Radius_corr=0um)",
        " ComputeXYZToYTZProjectionFullParametric: PhysPosXYZ(156051um, 300000um, 0um, POSE_YT_AUTO, POSE_UNKNOWN),"
        "PhysPosYTZ(235000um, 0deg, 0um, POSE_YT_AUTO, POSE_0_180),"
        "(ValidXYZ_XPos=0, ValidYTZ_YPos=1, ValidYTZ_Angle=1),"
        "RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg),RCP(Theta_corr=0deg,Radius_corr=0um)\n"
        " dist=51",
        "TranslateToXYZFullParametric: PhysPosYTZ(1000um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),"
        "PhysPosXYZ(156000um, 66000um, 0um, POSE_YT_SPECIFIC, POSE_0_180),"
        "(ValidXYZ_XPos=1, ValidYTZ_YPos=1, ValidYTZ_Angle=1),"
        "RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg),RCP(Theta_corr=0deg,Radius_corr=0um)",
        "ComputeDistanceOfXYZAndYTZFullParametric: PhysPosXYZ(156000um, 66100um, 0um, POSE_YT_AUTO, POSE_UNKNOWN),"
        "PhysPosYTZ(1000um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),"
        "RTP(Name=Needle-T,ToolIdx=1,Radius=156000um,Theta_offset=0deg),RCP(Theta_corr=0deg,Radius_corr=0um)\n"
        " dist=100",
    };
    // Stops on a wrong count, so that the loop below cannot index past the collected lines.
    ASSERT_EQ(expected.size(), lines.size()) << ::testing::PrintToString(lines);
    // Only the end of each line is compared, which leaves room for a prefix in front of the
    // message.
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(lines[index].ends_with(expected[index])) << lines[index] << "\n expected: " << expected[index];
}
}  // namespace
