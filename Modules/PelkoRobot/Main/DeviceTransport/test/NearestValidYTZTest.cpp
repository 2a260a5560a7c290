/*
 * Checks how a requested tool position becomes the nearest position the robot may take, and
 * whether the move may then proceed. ComputeNearestValidYTZFromXYZ clamps a first estimate onto
 * the axis ranges, then searches neighbouring theta values when the housing is too close.
 * ValidateMoveDestination picks the housing, runs that computation and compares the remaining
 * distance with the position grace. The tests share one path computation instance and derive their
 * destinations from its housing limits. Intermediate steps are read from trace lines collected by
 * Traced, so the trace wording is part of what is checked.
 */
#include "ContourBasedPathComputation.h"
#include "FullParametricTranslation.h"
#include "MoveDestinationValidation.h"
#include "NearestValidYTZ.h"
#include "RobotCoordTrans_FixedTool.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
ContourBasedPathComputation& Computation() { return ContourBasedPathComputation::instance(); }

// The joint position midway between the closed housing's limits at theta: valid everywhere.
PhysPosYTZ Inside(double theta)
{
    const PathCalculator_Base& housing = Computation().closedSamplerAndFC;
    // The point has the same room in y to both limits of this theta, which is why tests can use it
    // where no housing adjustment should occur.
    return PhysPosYTZ((housing.lowerLimitAt(theta) + housing.upperLimitAt(theta)) / 2.0, theta);
}

// A needle destination given in the Cartesian frame at the tool point of the joint position.
RobotCoordTrans_Needle CartesianAt(const PhysPosYTZ& ytz)
{
    PhysPosXYZ xyz;
    // The joint position may lie outside the axis ranges, for example y -50. The destination then
    // holds only Cartesian coordinates, so the computation under test has to find the joint values
    // itself.
    TranslateToXYZFullParametric(ytz, RTP::needleTool(), RCP::zero(), xyz, true);
    return RobotCoordTrans_Needle(xyz, RCP::zero());
}

size_t CountEnding(const std::vector<std::string>& lines, const std::string& part)
{
    // Counts the lines that contain part at any place, not only at their end. A line holding it
    // twice still counts once.
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

bool HasLineEnding(const std::vector<std::string>& lines, const std::string& text)
{
    // The text must close the line exactly, so anything traced after it makes the match fail,
    // while whatever precedes it is ignored.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(text); });
}

// Runs body in a block whose trace output has the transport's position scopes on at the level.
std::vector<std::string> Traced(int level, const std::function<void()>& body)
{
    // Declared before the block, so it is destroyed after it and the server outlives the block
    // that traces.
    TraceServerFixture server;
    TraceTestBlock block("TransportTrace");
    const std::string levelText = std::to_string(level);
    block.Run([&] {
        for (const char* scope : {"DeviceTransportPosition", "DeviceTransportPositionApproximation"})
        {
            // Both scopes get the same level. Level 1 yields the decision and the first estimate,
            // level 2 adds a line for each search trial.
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream level 1");
            TraceServer::ExecuteCommand(std::string("set ") + scope + " level " + levelText);
        }
    });
    std::vector<std::string> lines = block.RunAndCollect(body);
    // Runs after the lines have been collected, so that the levels set here do not carry over into
    // a later call with another level.
    block.Run([] {
        TraceServer::ExecuteCommand("clear DeviceTransportPosition all");
        TraceServer::ExecuteCommand("clear DeviceTransportPositionApproximation all");
    });
    return lines;
}

TEST(NearestValidYTZTest, ADestinationWithinRangesAndHousingIsTakenAsItIs)
{
    RobotCoordTrans_Needle destination(Inside(90.0), RCP::zero());
    // The last three arguments are the half range of the theta search in degrees, its step in
    // degrees and the static clearance to the housing in um.
    const NearestValidYTZ near =
        ComputeNearestValidYTZFromXYZ("DeviceTransport", destination, Computation().closedSamplerAndFC, 5.0, 0.02, 500.0);
    EXPECT_TRUE(near.exact());
    EXPECT_DOUBLE_EQ(destination.ytz().y, near.YTZ_near.y);
    EXPECT_DOUBLE_EQ(90.0, near.YTZ_near.theta);
    EXPECT_NEAR(0.0, near.distance_near, 1e-6);
    // The clearance exceeds the requested 500 um, so the destination needs no housing adjustment
    // and comes back unchanged.
    EXPECT_GT(near.housingClearance, 500.0);
}

TEST(NearestValidYTZTest, TheFirstEstimateIsClampedOntoTheAxisRangesBeforeTheSearch)
{
    // The rows fix the ranges at y 0 to 323200 um and theta up to 371 deg. A joint value outside
    // them is clamped and flagged. A y projected from Cartesian coordinates has a tolerance before
    // the flag is set: -50 um becomes 0 silently, -150 um becomes 0 with the flag.
    const struct
    {
        const char* name;
        std::shared_ptr<RobotCoordinateTranslation_Base> destination;
        bool axisRangeAdjusted;
        std::string estimate;  // the first estimate's trace text
    } cases[] = {
        {"joint theta 380 is clamped to 371",
         std::make_shared<RobotCoordTrans_Needle>(PhysPosYTZ(100000.0, 380.0), RCP::zero()), true,
         "|  YTZ_near=PhysPosYTZ(100000um, 371deg, 0um,"},
        {"joint y 400000 is clamped to 323200",
         std::make_shared<RobotCoordTrans_Needle>(PhysPosYTZ(400000.0, 90.0), RCP::zero()), true,
         "|  YTZ_near=PhysPosYTZ(323200um, 90deg, 0um,"},
        {"projected y -50 goes onto 0 without the flag",
         std::make_shared<RobotCoordTrans_Needle>(CartesianAt(PhysPosYTZ(-50.0, 200.0))), false,
         "|  YTZ_near=PhysPosYTZ(0um, 200deg, 0um,"},
        {"projected y -150 goes onto 0 with the flag",
         std::make_shared<RobotCoordTrans_Needle>(CartesianAt(PhysPosYTZ(-150.0, 200.0))), true,
         "|  YTZ_near=PhysPosYTZ(0um, 200deg, 0um,"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        NearestValidYTZ near;
        // The first estimate shows only in the trace, as the returned position is the one left
        // after any later step. Level 1 is enough to see it.
        const std::vector<std::string> lines = Traced(1, [&] {
            near = ComputeNearestValidYTZFromXYZ("DeviceTransport", *each.destination, Computation().open, 5.0, 0.02,
                                                 0.0);
        });
        EXPECT_EQ(each.axisRangeAdjusted, near.axisRangeAdjusted);
        EXPECT_FALSE(near.xPosProjection);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(each.estimate); }))
            << testing::PrintToString(lines);
        EXPECT_GE(near.YTZ_near.y, 0.0);
        EXPECT_LE(near.YTZ_near.y, 323200.0);
        EXPECT_LE(near.YTZ_near.theta, 371.0);
    }
}

TEST(NearestValidYTZTest, ADestinationBeyondTheToolsReachIsProjected)
{
    // The needle's reach is a radius of 156000 um, so x 200000 leaves 44000 um that no joint
    // position can cover. The open housing and zero clearance leave the projection as the whole
    // distance.
    RobotCoordTrans_Needle destination(PhysPosXYZ(200000.0, 150000.0), RCP::zero());
    const NearestValidYTZ near =
        ComputeNearestValidYTZFromXYZ("DeviceTransport", destination, Computation().open, 5.0, 0.02, 0.0);
    EXPECT_TRUE(near.xPosProjection);
    EXPECT_FALSE(near.exact());
    EXPECT_NEAR(200000.0 - 156000.0, near.distance_near, 1.0) << "the remaining distance is the x beyond the radius";
}

TEST(NearestValidYTZTest, TheSearchCoversItsIntervalWithTheClampedStep)
{
    // Just above the lower limit of the closed housing, inside the static clearance: the search runs.
    const PathCalculator_Base& housing = Computation().closedSamplerAndFC;
    // 100 um above the limit is less than the 500 um clearance asked for below. Without that
    // shortfall no search would run and there would be no trials to count.
    const double y = housing.lowerLimitAt(180.0) + 100.0;
    // Signs are dropped, the half range is at least 1 deg, the step is held within 0.01 to 1 deg,
    // and the interval stops at theta 371. Both ends are tried: 175 to 185 in steps of 0.02 gives
    // 500 steps and 501 trials. For theta 369, 364 to 374 is cut to 364 to 371, giving 350 steps
    // and 351 trials.
    const struct
    {
        double theta;
        double halfRange;
        double step;
        size_t trials;
        std::string interval;
    } cases[] = {
        {180.0, 5.0, 0.02, 501, "theta=175...185deg, step 0.02deg..."},
        {180.0, -5.0, -0.02, 501, "theta=175...185deg, step 0.02deg..."},
        {180.0, 0.2, 1.0, 3, "theta=179...181deg, step 1deg..."},
        {180.0, 1.0, 5.0, 3, "theta=179...181deg, step 1deg..."},
        {180.0, 1.0, 0.001, 201, "theta=179...181deg, step 0.01deg..."},
        {369.0, 5.0, 0.02, 351, "theta=364...371deg, step 0.02deg..."},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.theta << " " << each.halfRange << " " << each.step);
        // The housing limit depends on theta, so the row at 369 deg needs its own lower limit to
        // lie just as close to the wall.
        const double yHere = each.theta == 180.0 ? y : housing.lowerLimitAt(each.theta) + 100.0;
        RobotCoordTrans_Needle destination(PhysPosYTZ(yHere, each.theta), RCP::zero());
        NearestValidYTZ near;
        // Level 2 is required here, since the trial lines counted below are missing at level 1.
        const std::vector<std::string> lines = Traced(2, [&] {
            near = ComputeNearestValidYTZFromXYZ("DeviceTransport", destination, housing, each.halfRange, each.step, 500.0);
        });
        EXPECT_TRUE(near.housingAdjusted);
        EXPECT_EQ(each.trials, CountEnding(lines, "|  .YTZ_trial="));
        EXPECT_TRUE(HasLineEnding(lines, "|  search minimum distance for " + each.interval))
            << testing::PrintToString(lines);
        EXPECT_GE(near.housingClearance, 500.0 - 1e-6) << "the nearest point keeps the static clearance";
    }
}

TEST(NearestValidYTZTest, TheGraceAcceptsOnlyDistancesStrictlyBelowIt)
{
    const PathCalculator_Base& housing = Computation().closedFCOnly;
    RobotCoordTrans_Needle destination(PhysPosYTZ(housing.lowerLimitAt(180.0) + 100.0, 180.0), RCP::zero());
    MoveDestinationRequest request;
    request.destination = &destination;
    MoveHousingSituation situation;
    situation.enclosureInstalled = true;
    // The distance is measured from the housing instead of being written as a number, so the
    // boundary rows below stay exact if the contour changes.
    const double distance = ValidateMoveDestination("DeviceTransport", request, situation, Computation()).nearest.distance_near;
    ASSERT_GT(distance, 0.0);
    // The rows that expect 1500 um of grace to suffice hold only while the distance is smaller
    // than that.
    ASSERT_LT(distance, 1500.0);
    // Mode 1 refuses this inexact position whatever the graces are, mode 2 uses the request's own
    // grace, and modes 0 and 7 use the situation's default. A grace equal to the distance is
    // refused, while the next larger double is accepted, which pins the comparison as strictly
    // less.
    const struct
    {
        int32_t mode;
        double grace;
        double defaultGrace;
        bool proceed;
    } cases[] = {
        {0, 0.0, 1500.0, true},
        {0, 0.0, distance, false},
        {0, 0.0, std::nextafter(distance, 1e9), true},
        {1, 1e9, 1e9, false},
        {2, distance, 1e9, false},
        {2, std::nextafter(distance, 1e9), 0.0, true},
        {2, 0.0, 1500.0, false},
        {7, 0.0, 1500.0, true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.mode << " " << each.grace << " " << each.defaultGrace);
        // The request and situation are reused between rows, so mode and both graces are set anew
        // on each pass.
        request.PositionGraceMode = each.mode;
        request.PositionGrace = each.grace;
        situation.defaultPositionGrace = each.defaultGrace;
        EXPECT_EQ(each.proceed, ValidateMoveDestination("DeviceTransport", request, situation, Computation()).proceed);
    }
}

TEST(NearestValidYTZTest, TheHousingFollowsToolPoliciesEnclosureAndSampler)
{
    ContourBasedPathComputation& computation = Computation();
    // An open housing results when the enclosure is missing or the request allows it, even under
    // the restrictive policy. Otherwise tools 1 and 2 get a closed housing, tool 2 even without
    // that policy, whereas tool 4 gets one only with it. The sampler then decides between the two
    // closed contours.
    const struct
    {
        int32_t tool;
        bool restrictive;
        bool allowOpen;
        bool enclosure;
        bool sampler;
        PathCalculator_Base* housing;
    } cases[] = {
        {1, true, false, true, false, &computation.closedFCOnly},
        {1, true, false, true, true, &computation.closedSamplerAndFC},
        {2, false, false, true, true, &computation.closedSamplerAndFC},
        {1, true, true, true, true, &computation.open},
        {1, true, false, false, true, &computation.open},
        {3, false, false, true, true, &computation.open},
        {4, false, false, true, false, &computation.open},
        {4, true, false, true, false, &computation.closedFCOnly},
        {3, true, false, false, false, &computation.open},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.tool << each.restrictive << each.allowOpen << each.enclosure
                                        << each.sampler);
        // The request holds only a raw pointer, so this owner has to live until the validation has
        // returned.
        std::unique_ptr<RobotCoordinateTranslation_Base> destination(CreateTranslationForTool(each.tool, RCP::zero()));
        destination->setYTZ(Inside(90.0));
        MoveDestinationRequest request;
        request.destination = destination.get();
        request.RestrictiveHousingPolicy = each.restrictive;
        request.PathControl_AllowOpenHousing = each.allowOpen;
        MoveHousingSituation situation;
        situation.enclosureInstalled = each.enclosure;
        situation.samplerPresent = each.sampler;
        // Housings are compared by name, so the check relies on the three contours having
        // different names.
        EXPECT_EQ(each.housing->name(),
                  ValidateMoveDestination("DeviceTransport", request, situation, computation).housing->name());
    }
}

TEST(NearestValidYTZTest, TheValidationTracesItsDecision)
{
    const PathCalculator_Base& housing = Computation().closedFCOnly;
    RobotCoordTrans_Needle exact(Inside(90.0), RCP::zero());
    RobotCoordTrans_Needle nearBy(PhysPosYTZ(housing.lowerLimitAt(180.0) + 100.0, 180.0), RCP::zero());
    RobotCoordTrans_Needle far(PhysPosYTZ(housing.upperLimitAt(90.0) + 5000.0, 90.0), RCP::zero());
    // The point must lie within the axis ranges, so that its refusal comes from the housing alone.
    // At 5000 um past the upper limit, even the nearest valid point is farther away than the 1500
    // um grace.
    ASSERT_TRUE(far.validity().allValid());
    const struct
    {
        RobotCoordinateTranslation_Base* destination;
        int32_t mode;
        std::vector<std::string> texts;
    } cases[] = {
        {&exact, 0, {" Using Housing 'PathCalculator_HousingClosed_FCOnly'", "  allowed with grace=1500um",
                     "  ==> Position achieved EXACTLY.", "DeviceTransport::ComputeNearestValidYTZFromXYZ:"}},
        {&nearBy, 0, {"  ==> Position achieved with grace:", "|  HousingAdjusted=1"}},
        {&nearBy, 1, {"  NOT allowed", "  ==> Position *** OUT OF VALID RANGE ***:"}},
        {&far, 0, {"  ==> Position *** OUT OF VALID RANGE ***:", "|  YTZ is valid in y/t"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.texts.front());
        MoveDestinationRequest request;
        request.destination = each.destination;
        request.PositionGraceMode = each.mode;
        request.moveCookie = CTALP("~HW:TRANS:PPOS", 0);
        // The default grace is left as constructed, so the text "grace=1500um" in the first row
        // also pins that default.
        MoveHousingSituation situation;
        situation.enclosureInstalled = true;
        const std::vector<std::string> lines =
            Traced(1, [&] { ValidateMoveDestination("DeviceTransport", request, situation, Computation()); });
        for (const std::string& text : each.texts)
            EXPECT_TRUE(HasLineEnding(lines, text)) << text << "\n" << testing::PrintToString(lines);
        EXPECT_TRUE(HasLineEnding(lines, " Nearest valid position of TMC=(UM='~HW:TRANS:PPOS',UP1=0):"));
        // The rows with nearBy do run the search, so a count of zero shows that its trials stay
        // out of a level 1 trace.
        EXPECT_EQ(0u, CountEnding(lines, ".YTZ_trial=")) << "the trials are traced at level 2 only";
    }
}
}  // namespace
