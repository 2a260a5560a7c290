/*
 * Checks the path calculators from the grid upwards: first indices and limit tables, then single
 * points, then whole path computations with their refusals, and last the use from several threads.
 * Most tests take a calculator from the one shared ContourBasedPathComputation instance, while the
 * narrow corridors come from calculators built locally with a negative raise. A path test builds a
 * job, passes it to ComputePath and then compares the job with the limits the calculator kept in
 * its working values. Those values are replaced by the next computation, so they have to be
 * fetched before another job runs on the same calculator.
 */
#include "ContourBasedPathComputation.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RobotCoordTrans_FixedTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The calculators behind this instance keep their last job and working values from one test to the
// next, so a test must not expect them to be fresh.
ContourBasedPathComputation& Computation()
{
    return ContourBasedPathComputation::instance();
}

// The job of a path from start to destination with its options as given.
PathComputationJob Job(double startTheta, double startY, double destTheta, double destY, double dynamic = 5000.0,
                       bool withoutReduction = false)
{
    // Static clearances and slope keep the values the job's constructor gives them; tests that
    // need others set them afterwards.
    PathComputationJob job(PCP(startTheta, startY, LCIM_FREE), PCP(destTheta, destY, LCIM_FREE));
    job.DynamicYClearance = dynamic;
    job.DisableSegmentReductionPhase = withoutReduction;
    return job;
}

// Every grid angle that a segment of the path crosses lies within the corridor of the working limits.
void ExpectPathWithinCorridor(const PathCalculator_Base& calculator, const PathComputationJob& job)
{
    // A copy of the limits of the latest computation, so this must be called before the calculator
    // handles another job.
    const PathCalculator_Base::WorkingValues work = calculator.workingValues();
    const std::vector<PCP>& path = job.LPCP_Path;
    for (size_t index = 0; index + 1 < path.size(); ++index)
    {
        // Ordered by theta, because a path may also run towards smaller angles.
        const PCP& r = path[index].theta <= path[index + 1].theta ? path[index] : path[index + 1];
        const PCP& s = path[index].theta <= path[index + 1].theta ? path[index + 1] : path[index];
        // Starts at the first grid angle to the right of r. A segment without a theta difference
        // has no such angle, so the division below is never by zero.
        for (int32_t k = calculator.indexOf(r.theta) + 1; k <= calculator.indexOf(s.theta); ++k)
        {
            const double theta = calculator.gridTheta(k);
            const double y = r.Y + (s.Y - r.Y) * (theta - r.theta) / (s.theta - r.theta);
            // The tolerance absorbs the rounding of the interpolation; points are placed 0.1
            // inside the limit, far more than that.
            EXPECT_GE(y, work.effectiveLower[k] - 1e-6) << "segment " << index << " at " << theta;
            EXPECT_LE(y, work.effectiveUpper[k] + 1e-6) << "segment " << index << " at " << theta;
        }
    }
}

TEST(PathCalculatorTest, GridIndicesAndTheirValidity)
{
    const PathCalculator_Base& calculator = Computation().closedFCOnly;
    // Grid indices run from -92 at -23 degrees to 1532 at 383 degrees, plus one more entry as
    // right neighbour of the last: 92 + 1532 + 2 = 1626.
    EXPECT_EQ(1626, calculator.gridCount());
    // 383.24 / 0.25 is 1532.96, so it still falls into cell 1532 + 92 = 1624. At 383.25 the index
    // is 1625: that entry exists in the tables but has no right neighbour, so it is not valid.
    // -23.01 must round down to -1, and 0.3 falls into the cell that begins at 0.25.
    const struct
    {
        double theta;
        int32_t index;
        bool valid;
    } cases[] = {{-23.0, 0, true}, {383.0, 1624, true}, {383.24, 1624, true}, {383.25, 1625, false},
                 {-23.01, -1, false}, {0.0, 92, true}, {0.3, 93, true}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.theta);
        EXPECT_EQ(each.index, calculator.indexOf(each.theta));
        EXPECT_EQ(each.valid, calculator.isValidIndex(calculator.indexOf(each.theta)));
    }
    EXPECT_EQ(-23.0, calculator.gridTheta(0));
    EXPECT_EQ(383.25, calculator.gridTheta(1625));
}

TEST(PathCalculatorTest, LimitsRepeatEveryTurnAndTheOpenHousingLiesHigherByTwentyMillimetres)
{
    const PathCalculator_Base* calculators[] = {&Computation().closedFCOnly, &Computation().closedSamplerAndFC,
                                                &Computation().open};
    for (const PathCalculator_Base* calculator : calculators)
    {
        SCOPED_TRACE(calculator->name());
        // 1440 steps of 0.25 degrees make one turn, so with 1626 entries the first 186 have a
        // counterpart one turn later.
        for (int32_t k = 0; k + 1440 < calculator->gridCount(); ++k)
        {
            // Exact equality holds because both entries are copied from the same entry of the
            // first turn.
            EXPECT_EQ(calculator->lowerLimit()[k], calculator->lowerLimit()[k + 1440]) << k;
            EXPECT_EQ(calculator->upperLimit()[k], calculator->upperLimit()[k + 1440]) << k;
        }
        EXPECT_EQ(calculator->lowerLimitAt(1.0), calculator->lowerLimitAt(361.0));
        EXPECT_EQ(calculator->upperLimitAt(1.0), calculator->upperLimitAt(361.0));
        EXPECT_EQ(calculator->upperLimitAt(-10.0), calculator->upperLimitAt(350.0));
    }
    const PathCalculator_Base& closed = Computation().closedSamplerAndFC;
    const PathCalculator_Base& open = Computation().open;
    for (int32_t k = 0; k < open.gridCount(); ++k)
    {
        EXPECT_EQ(closed.lowerLimit()[k], open.lowerLimit()[k]) << k;
        // The raise is added to each entry of the upper limit, and the lower limit is not touched.
        EXPECT_EQ(closed.upperLimit()[k] + 20000.0, open.upperLimit()[k]) << k;
    }
    // The extremes are taken before the raise is added, so the open housing reports the same ones
    // although its upper limit lies 20000 higher.
    EXPECT_EQ(closed.maxUpperLimit(0.0), open.maxUpperLimit(0.0));
    EXPECT_EQ(closed.minUpperLimit(0.0), open.minUpperLimit(0.0));
    EXPECT_EQ(closed.maxLowerLimit(5.0), open.maxLowerLimit(5.0));
    // The arm clears the back wall only with the carriage forward where it points back into the recess,
    // and the front wall only with the carriage back where it points forward; the sampler's part needs
    // more room.
    EXPECT_EQ(0.0, closed.lowerLimitAt(90.0));
    EXPECT_GT(closed.lowerLimitAt(270.0), 50000.0);
    EXPECT_LT(closed.upperLimitAt(90.0), 250000.0);
    EXPECT_EQ(323200.0, closed.upperLimitAt(270.0));
    EXPECT_LT(closed.upperLimitAt(150.0), Computation().closedFCOnly.upperLimitAt(150.0));
    EXPECT_GT(closed.lowerLimitAt(330.0), Computation().closedFCOnly.lowerLimitAt(330.0));
    EXPECT_EQ(closed.minLowerLimit(0.0), *std::min_element(closed.lowerLimit().begin(), closed.lowerLimit().end()));
}

TEST(PathCalculatorTest, PointsAreCheckedAndAdjustedAgainstTheLimitsWithAClearance)
{
    const PathCalculator_Base& calculator = Computation().closedSamplerAndFC;
    // The limits are read from the calculator, so that the cases below do not depend on the
    // housing's numbers.
    const double lower = calculator.lowerLimitAt(270.0);
    const double upper = calculator.upperLimitAt(90.0);
    // The third case is a point inside that arrives with a mode of its own: nothing is adjusted,
    // so the mode stays. The last case is off the grid, where the result is false and even a Y of
    // -1e6 is left as it was. In the others the point ends up at the limit moved inwards by the
    // clearance: lower + 100 with clearance 500 becomes lower + 500.
    const struct
    {
        PCP point;
        double clearance;
        bool valid;
        double y;
        int32_t lcim;
    } cases[] = {
        {PCP(270.0, lower - 1.0, LCIM_FREE), 0.0, true, lower, LCIM_ADJ_LO_LIMIT},
        {PCP(270.0, lower + 100.0, LCIM_FREE), 500.0, true, lower + 500.0, LCIM_ADJ_LO_LIMIT},
        {PCP(270.0, lower + 600.0, LCIM_ADJ_HI_LIMIT), 500.0, true, lower + 600.0, LCIM_ADJ_HI_LIMIT},
        {PCP(90.0, upper + 1.0, LCIM_FREE), 0.0, true, upper, LCIM_ADJ_HI_LIMIT},
        {PCP(90.0, upper - 100.0, LCIM_FREE), 500.0, true, upper - 500.0, LCIM_ADJ_HI_LIMIT},
        {PCP(-23.5, -1e6, LCIM_FREE), 0.0, false, -1e6, LCIM_FREE},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.point.toString());
        PCP adjusted;
        EXPECT_EQ(each.valid, calculator.adjustToContour(each.point, adjusted, each.clearance));
        EXPECT_DOUBLE_EQ(each.y, adjusted.Y);
        EXPECT_EQ(each.lcim, adjusted.lcim);
        EXPECT_EQ(each.point.theta, adjusted.theta);
    }
    // The joint theta of a calibrated position loses the calibration's angle first.
    const RCP calibration(0.01, 0.0);
    // The calibration's 0.01 taken as radians, in degrees: 0.01 * 180 / pi. Adding it to 270 makes
    // the corrected angle 270 again, where lower was read.
    const double thetaCorr = 0.5729577951308232;
    EXPECT_TRUE(calculator.CheckPPYTZPointWithinContour(PhysPosYTZ(lower + 10.0, 270.0 + thetaCorr), calibration, 0.0));
    // The point lies 10 above the limit, so it passes with clearance 0 and fails with 20.
    EXPECT_FALSE(calculator.CheckPPYTZPointWithinContour(PhysPosYTZ(lower + 10.0, 270.0 + thetaCorr), calibration, 20.0));
    // 400 degrees lies beyond the grid, which counts as not within the contour whatever Y is.
    EXPECT_FALSE(calculator.CheckPPYTZPointWithinContour(PhysPosYTZ(0.0, 400.0), RCP::zero(), 0.0));
    EXPECT_NEAR(10.0, calculator.clearanceOf(PhysPosYTZ(lower + 10.0, 270.0 + thetaCorr), calibration), 1e-6);
    // Outside the corridor the clearance is negative and tells how far the point has to move back.
    EXPECT_NEAR(-5.0, calculator.clearanceOf(PhysPosYTZ(upper + 5.0, 90.0), RCP::zero()), 1e-6);
    EXPECT_NEAR(lower + 7.0, calculator.lowerLimitPlus(PCP(270.0, 0.0, LCIM_FREE), 7.0), 1e-9);
    EXPECT_NEAR(upper - 7.0, calculator.upperLimitMinus(PCP(90.0, 0.0, LCIM_FREE), 7.0), 1e-9);

    // A translation is checked only when valid, then at its joint position.
    const RobotCoordTrans_Needle inside(PhysPosYTZ(100000.0, 90.0), RCP::zero());
    EXPECT_TRUE(calculator.CheckCoordinateForToolValid(inside, 1000.0));
    // 371.2 degrees is still on the calculator's grid, and at this Y the corridor is open there,
    // so the refusal comes from the translation's own validity and not from the contour.
    const RobotCoordTrans_Needle outOfRange(PhysPosYTZ(100000.0, 371.2), RCP::zero());
    EXPECT_FALSE(calculator.CheckCoordinateForToolValid(outOfRange, 0.0));
    // The angle is the one of the accepted translation above; here Y alone exceeds the limit by 1.
    const RobotCoordTrans_Needle tooFar(PhysPosYTZ(upper + 1.0, 90.0), RCP::zero());
    EXPECT_FALSE(calculator.CheckCoordinateForToolValid(tooFar, 0.0));
}

TEST(PathCalculatorTest, EndsOffTheGridLeaveTheJobWithoutAPath)
{
    PathCalculator_Base& calculator = Computation().closedFCOnly;
    // One end is off the grid in each case: -23.01 lies just below the first grid angle, and
    // 383.25 is the last table entry, which serves interpolation only.
    for (const auto& [start, destination] : {std::pair{-23.01, 90.0}, std::pair{90.0, 383.25}})
    {
        PathComputationJob job = Job(start, 100000.0, destination, 100000.0);
        // A marker point, to show that the path is neither replaced nor cleared.
        job.LPCP_Path = {PCP(1.0, 2.0, LCIM_FREE)};
        calculator.ComputePath(job);
        // The flags are set separately, so the end that lies on the grid still reads as valid.
        EXPECT_EQ(start != -23.01, job.Valid_Start);
        EXPECT_EQ(destination != 383.25, job.Valid_Dest);
        ASSERT_EQ(1u, job.LPCP_Path.size()) << "the path stays untouched";
        EXPECT_EQ("", job.calculatorName);
    }
}

TEST(PathCalculatorTest, TheSlopeIsReplacedWhenOutOfRangeAndSetsTheWindowOfTheDynamicClearance)
{
    PathCalculator_Base& calculator = Computation().closedFCOnly;
    // 0.005 and 2.0 fall outside the accepted range and give the default 0.1, while the bounds
    // 0.01 and 1.0 themselves are accepted. The window is 1 / (0.25 * slope) rounded up: slope 0.5
    // gives a step of 0.125 and a window of 8.
    const struct
    {
        double requested;
        double slope;
        int32_t window;
    } cases[] = {{0.005, 0.1, 40}, {2.0, 0.1, 40}, {0.1, 0.1, 40}, {0.01, 0.01, 400}, {1.0, 1.0, 4}, {0.5, 0.5, 8}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.requested);
        PathComputationJob job = Job(90.0, 100000.0, 100.0, 100000.0);
        job.DynamicYClearanceBoundaryPointFactorSlope = each.requested;
        calculator.ComputePath(job);
        const PathCalculator_Base::WorkingValues work = calculator.workingValues();
        EXPECT_EQ(each.slope, work.slope);
        EXPECT_DOUBLE_EQ(0.25 * each.slope, work.slopeStep);
        EXPECT_EQ(each.window, work.window);
    }

    // The dynamic clearance is 0 at the end's grid angle and the next one, grows by a slope step per
    // angle away from it and is full beyond the window; static clearances add everywhere.
    PathComputationJob job = Job(100.0, 100000.0, 250.0, 100000.0);
    // Two different values, so that a mix-up of the lower and upper clearance would show.
    job.YPos_LowerBound_StaticClearance = 300.0;
    job.YPos_UpperBound_StaticClearance = 200.0;
    calculator.ComputePath(job);
    const PathCalculator_Base::WorkingValues work = calculator.workingValues();
    const int32_t start = calculator.indexOf(100.0);
    // With slope 0.1 each step adds 0.025 of the dynamic 5000, which is 125. To the right counting
    // begins at the second grid angle, so offset 2 has 125 and offset 40 has 39 * 125 = 4875; to
    // the left it begins at once, so offset -40 is already full. The destination is 600 steps away
    // and its factor is 1 at all these offsets.
    const struct
    {
        int32_t offset;
        double dynamic;
    } factors[] = {{0, 0.0}, {1, 0.0}, {2, 125.0}, {-1, 125.0}, {40, 4875.0}, {41, 5000.0}, {-39, 4875.0},
                   {-40, 5000.0}, {-41, 5000.0}};
    for (const auto& each : factors)
    {
        SCOPED_TRACE(each.offset);
        const int32_t k = start + each.offset;
        EXPECT_NEAR(calculator.lowerLimit()[k] + 300.0 + each.dynamic, work.effectiveLower[k], 1e-9);
        EXPECT_NEAR(calculator.upperLimit()[k] - 200.0 - each.dynamic, work.effectiveUpper[k], 1e-9);
    }
}

TEST(PathCalculatorTest, OptionsOutOfRangeAreClamped)
{
    PathCalculator_Base& calculator = Computation().open;
    // The last argument is the dynamic clearance, which is above its bound of 50000.
    PathComputationJob job = Job(90.0, 100000.0, 100.0, 100000.0, 90000.0);
    job.YPos_LowerBound_StaticClearance = -70000.0;
    job.YPos_UpperBound_StaticClearance = 60000.0;
    calculator.ComputePath(job);
    // The clamped values are written back into the job, so the caller sees what was really used.
    EXPECT_EQ(50000.0, job.DynamicYClearance);
    EXPECT_EQ(-50000.0, job.YPos_LowerBound_StaticClearance);
    EXPECT_EQ(50000.0, job.YPos_UpperBound_StaticClearance);
    // The dynamic clearance has 0 as its lower bound, unlike the static ones, which may be
    // negative.
    job = Job(90.0, 100000.0, 100.0, 100000.0, -5.0);
    calculator.ComputePath(job);
    EXPECT_EQ(0.0, job.DynamicYClearance);
}

TEST(PathCalculatorTest, AStartBelowTheLowerLimitIsPlacedOnItAndTheStraightCorridorGivesTwoPoints)
{
    PathCalculator_Base& calculator = Computation().closedSamplerAndFC;
    const double lower = calculator.lowerLimitAt(270.0);
    // The start lies 1000 below the limit and is lifted onto it; the destination, two grid steps
    // on, is high enough to stay.
    PathComputationJob job = Job(270.0, lower - 1000.0, 270.5, lower + 3000.0);
    calculator.ComputePath(job);
    ASSERT_TRUE(job.Valid_Start && job.Valid_Dest);
    EXPECT_EQ(LCIM_ADJ_LO_LIMIT, job.PCP_Start_Adj.lcim);
    EXPECT_DOUBLE_EQ(lower, job.PCP_Start_Adj.Y);
    EXPECT_EQ(LCIM_FREE, job.PCP_Destination_Adj.lcim);
    ASSERT_GE(job.LPCP_Path.size(), 2u);
    // The adjusted start in the job carries the limit mode, but the path's own first point is
    // free, which the reduction relies on to tell ends from contour points.
    EXPECT_EQ(LCIM_FREE, job.LPCP_Path.front().lcim);
    EXPECT_DOUBLE_EQ(lower, job.LPCP_Path.front().Y);
    EXPECT_EQ(270.0, job.LPCP_Path.front().theta);
    EXPECT_EQ(job.PCP_Start.Y, lower - 1000.0) << "the request stays as it was";

    // At this height the straight line crosses neither limit, so no point is added and the path
    // consists of its two ends.
    job = Job(10.0, 100000.0, 300.0, 100000.0);
    calculator.ComputePath(job);
    ASSERT_EQ(2u, job.LPCP_Path.size());
    EXPECT_EQ(10.0, job.LPCP_Path[0].theta);
    EXPECT_EQ(300.0, job.LPCP_Path[1].theta);
    EXPECT_EQ("PathCalculator_HousingClosed_SamplerAndFC", job.calculatorName);
}

TEST(PathCalculatorTest, InteractionPlacesPointsOnTheLimitsAndReductionReplacesThemByFewVertices)
{
    PathCalculator_Base& calculator = Computation().closedSamplerAndFC;
    // Low along the back, the straight line would cut the lower limit where the arm points back.
    PathComputationJob interaction = Job(200.0, 30000.0, 340.0, 30000.0, 5000.0, true);
    calculator.ComputePath(interaction);
    ASSERT_TRUE(interaction.Valid_Start && interaction.Valid_Dest);
    ASSERT_GT(interaction.LPCP_Path.size(), 4u);
    const PathCalculator_Base::WorkingValues work = calculator.workingValues();
    // The first and last points are skipped: they are the free ends, not points placed by the
    // interaction.
    for (size_t index = 1; index + 1 < interaction.LPCP_Path.size(); ++index)
    {
        const PCP& point = interaction.LPCP_Path[index];
        SCOPED_TRACE(point.toString());
        ASSERT_EQ(LCIM_ADJ_LO_LIMIT, point.lcim);
        const int32_t k = calculator.indexOf(point.theta);
        EXPECT_DOUBLE_EQ(calculator.gridTheta(k), point.theta) << "placed at a grid angle";
        EXPECT_DOUBLE_EQ(work.effectiveLower[k] + 0.1, point.Y) << "just inside the effective lower limit";
    }
    ExpectPathWithinCorridor(calculator, interaction);
    // Points are inserted between their segment's ends, so the order of the angles must survive
    // all passes.
    EXPECT_TRUE(std::is_sorted(interaction.LPCP_Path.begin(), interaction.LPCP_Path.end(),
                               [](const PCP& a, const PCP& b) { return a.theta < b.theta; }));

    // The same job with the reduction enabled, so that both paths start from the same placed
    // points.
    PathComputationJob reduced = Job(200.0, 30000.0, 340.0, 30000.0, 5000.0, false);
    calculator.ComputePath(reduced);
    ASSERT_TRUE(reduced.Valid_Start && reduced.Valid_Dest);
    EXPECT_LT(reduced.LPCP_Path.size(), interaction.LPCP_Path.size());
    // All inner points lie on one limit and form a single run, which is replaced by at most 10
    // vertices; with the two ends that makes 12.
    EXPECT_LE(reduced.LPCP_Path.size(), 12u);
    EXPECT_EQ(interaction.LPCP_Path.front().theta, reduced.LPCP_Path.front().theta);
    EXPECT_EQ(interaction.LPCP_Path.back().theta, reduced.LPCP_Path.back().theta);
    const PathCalculator_Base::WorkingValues reducedWork = calculator.workingValues();
    for (const PCP& vertex : reduced.LPCP_Path)
    {
        SCOPED_TRACE(vertex.toString());
        const int32_t k = calculator.indexOf(vertex.theta);
        ASSERT_TRUE(calculator.isValidIndex(k));
        // A run for which no trial succeeds keeps its points and their limit mode, so a free mode
        // throughout shows that it was replaced.
        EXPECT_EQ(LCIM_FREE, vertex.lcim) << "every contour run was replaced";
        // Vertices lie where two lines cross and so usually between grid angles; the limit is
        // interpolated there as the calculator does it. Entry k + 1 exists because k was found
        // valid.
        const double fraction = (vertex.theta - calculator.gridTheta(k)) / 0.25;
        const double lowerAt = reducedWork.effectiveLower[k] +
                               (reducedWork.effectiveLower[k + 1] - reducedWork.effectiveLower[k]) * fraction;
        EXPECT_GE(vertex.Y, lowerAt - 1e-6);
    }
}

// A destination on a grid angle and on its limit is no violation of its own: were it one, a point placed
// beside it at the same angle would leave the run before it without a slope out, and the run would stay.
TEST(PathCalculatorTest, AnEndOnAGridAngleIsNoViolationOfItsOwnAndTheRunBeforeItIsReplaced)
{
    PathCalculator_Base& calculator = Computation().closedSamplerAndFC;
    PathComputationJob interaction = Job(-20.0, 0.0, 343.0, 0.0, 5000.0, true);
    calculator.ComputePath(interaction);
    ASSERT_GE(interaction.LPCP_Path.size(), 3u);
    const std::vector<PCP>& placed = interaction.LPCP_Path;
    // The point before the end must have another angle, since the reduction leaves a run alone
    // when no slope can be formed from its last point to the next one.
    EXPECT_NE(placed.back().theta, placed[placed.size() - 2].theta);

    PathComputationJob reduced = Job(-20.0, 0.0, 343.0, 0.0, 5000.0, false);
    calculator.ComputePath(reduced);
    ASSERT_TRUE(reduced.Valid_Start && reduced.Valid_Dest);
    // Two ends and at most two vertices in place of the run.
    EXPECT_LE(reduced.LPCP_Path.size(), 4u) << reduced.toString();
    for (const PCP& point : reduced.LPCP_Path)
        EXPECT_EQ(LCIM_FREE, point.lcim) << point.toString();
}

TEST(PathCalculatorTest, TheDeepestViolationOfTheStraightSegmentIsPlacedOnTheLimit)
{
    PathCalculator_Base& calculator = Computation().closedSamplerAndFC;
    // The reduction is off, because it would take away the very point this test looks for.
    PathComputationJob job = Job(200.0, 30000.0, 340.0, 30000.0, 5000.0, true);
    calculator.ComputePath(job);
    const PathCalculator_Base::WorkingValues work = calculator.workingValues();
    // The first pass inserts the grid angle where the straight segment lies deepest below the effective
    // limit; the interaction never removes a point.
    int32_t deepest = -1;
    // Repeats the calculator's choice over the grid angles after the start up to the destination.
    // The strict comparison keeps the first of equally deep angles, as the calculator does.
    for (int32_t k = calculator.indexOf(200.0) + 1; k <= calculator.indexOf(340.0); ++k)
        if (deepest < 0 || 30000.0 - work.effectiveLower[k] < 30000.0 - work.effectiveLower[deepest])
            deepest = k;
    ASSERT_GE(deepest, 0);
    const PCP expected(calculator.gridTheta(deepest), work.effectiveLower[deepest] + 0.1, LCIM_ADJ_LO_LIMIT);
    // Exact comparison works because both sides form the same sum of grid limit and margin.
    EXPECT_TRUE(std::any_of(job.LPCP_Path.begin(), job.LPCP_Path.end(), [&](const PCP& point) {
        return point.theta == expected.theta && point.Y == expected.Y && point.lcim == expected.lcim;
    })) << expected.toString() << "\n" << job.toString();
}

// In the built-in housings the corridor is wider than the largest clearances together; a housing whose
// front wall stands closer shows what happens where the clearances close it, or leave less room than the
// margin at which points are placed inside the limits.
TEST(PathCalculatorTest, ACorridorClosedOrTooNarrowBetweenTheEndsLeavesTheJobWithoutAPath)
{
    // The smallest upper limit of the shared calculator, used below to bring the front wall almost
    // onto Y = 0.
    const double narrowest = Computation().closedSamplerAndFC.minUpperLimit(0.0);
    // A negative raise lowers the whole upper limit, here by 150000.
    PathCalculator_Base closer("Closer", true, -150000.0);
    // The upper limit falls to 0.05 at its lowest. Points are placed 0.1 inside a limit, so where
    // the lower limit is 0 a point placed on either one lies beyond the other.
    PathCalculator_Base almostShut("AlmostShut", true, 0.05 - narrowest);
    // The second case is the first one travelled backwards, so the search for a closed angle must
    // order the ends itself. In the third the ends are 320 grid steps apart and each window covers
    // about 40, so between them the full 50000 applies on both sides and takes 100000 from the
    // corridor. The fourth is not closed at any grid angle and ends only when the path outgrows
    // its point limit.
    const struct
    {
        PathCalculator_Base* calculator;
        PathComputationJob job;
        double lowerStatic;
        double upperStatic;
    } cases[] = {
        {&closer, Job(60.0, 10000.0, 100.0, 12000.0, 0.0), 50000.0, 50000.0},
        {&closer, Job(100.0, 10000.0, 60.0, 12000.0, 0.0), 50000.0, 50000.0},
        // The dynamic clearance alone closes it away from the ends.
        {&closer, Job(40.0, 10000.0, 120.0, 12000.0, 50000.0), 0.0, 0.0},
        // Points placed on one limit lie beyond the other: the interaction would never settle.
        {&almostShut, Job(60.0, 5000.0, 100.0, 1000.0, 0.0), 0.0, 0.0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.calculator->name() + " " + each.job.toString());
        PathComputationJob job = each.job;
        job.YPos_LowerBound_StaticClearance = each.lowerStatic;
        job.YPos_UpperBound_StaticClearance = each.upperStatic;
        // A leftover point, to show that a refusal clears the path, unlike an end off the grid,
        // which leaves it alone.
        job.LPCP_Path = {PCP(1.0, 2.0, LCIM_FREE)};
        each.calculator->ComputePath(job);
        EXPECT_FALSE(job.Valid_Start && job.Valid_Dest);
        EXPECT_TRUE(job.LPCP_Path.empty());
        // A refused job is kept as the last job too, with its flags already cleared.
        EXPECT_FALSE(each.calculator->lastJobCopy().Valid_Dest);
    }
    // Where the corridor stays open between the ends the same housing still gives its path.
    PathComputationJob open = Job(200.0, 30000.0, 340.0, 30000.0, 0.0);
    // The same object that refused before: the effective limits are computed anew for each job, so
    // nothing of the refusal remains.
    closer.ComputePath(open);
    EXPECT_TRUE(open.Valid_Start && open.Valid_Dest);
    EXPECT_FALSE(open.LPCP_Path.empty());
}

TEST(PathCalculatorTest, CallsFromSeveralThreadsRunOneAfterTheOther)
{
    PathCalculator_Base& calculator = Computation().closedSamplerAndFC;
    // Both reference results are computed before any thread starts, and the threads only read
    // them.
    PathComputationJob alone = Job(200.0, 30000.0, 340.0, 30000.0);
    calculator.ComputePath(alone);
    PathComputationJob other = Job(10.0, 100000.0, 300.0, 100000.0);
    calculator.ComputePath(other);
    auto sameAs = [](const PathComputationJob& a, const PathComputationJob& b) { return a.toString() == b.toString(); };

    std::vector<std::thread> threads;
    // Atomic because the threads count at the same time.
    std::atomic<int> mismatches{0};
    // Even and odd threads run different jobs on one calculator, 40 computations in all, so
    // working values shared without the lock would mix the two.
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 10; ++round)
            {
                PathComputationJob job = thread % 2 == 0 ? Job(200.0, 30000.0, 340.0, 30000.0)
                                                         : Job(10.0, 100000.0, 300.0, 100000.0);
                calculator.ComputePath(job);
                if (!sameAs(job, thread % 2 == 0 ? alone : other))
                    ++mismatches;
                // Another thread may have finished a job in between, so either result is right; a
                // job copied halfway through a change would match neither.
                const PathComputationJob last = calculator.lastJobCopy();
                if (!sameAs(last, alone) && !sameAs(last, other))
                    ++mismatches;
            }
        });
    // Joined before the count is read and before the captured locals go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}
}  // namespace
