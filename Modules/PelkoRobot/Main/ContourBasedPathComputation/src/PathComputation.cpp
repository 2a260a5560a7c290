// The path computation of a calculator: the ends moved into the corridor, the effective limits with the
// job's clearances, and the limit-contour interaction that inserts points on the limits until no segment
// of the path crosses one.
#include "PathCalculatorTrace.h"
#include "PathCalculator_Base.h"
#include "DefaultFloatText.h"
#include "Trace.h"

#include <algorithm>
#include <string>
#include <cmath>

namespace
{
constexpr double STATIC_CLEARANCE_LIMIT = 50000.0;
constexpr double DYNAMIC_CLEARANCE_LIMIT = 50000.0;
// A slope outside this range, or NaN, is replaced by defaultSlope and not clamped to the nearer
// bound.
constexpr double SLOPE_MIN = 0.01;
constexpr double SLOPE_MAX = 1.0;
}  // namespace

// Works in place on the job. The flags come from the requested ends, but the path is built from
// the _Adj ends, which must already be filled on entry. An end off the grid leaves path and name
// untouched, a closed or unsettled corridor clears the path and both flags, and success fills in
// path and name.
void PathCalculator_Base::ComputePath(PathComputationJob& job)
{
    // Held to the end, because work and lastJob are shared by all callers of this calculator.
    MutexLock<Mutex> lock(mutex);
    TRACE_STREAM(pathCalculatorTrace, 1, calculatorName << "::ComputePath():");
    job.Valid_Start = isValidIndex(indexOf(job.PCP_Start.theta));
    job.Valid_Dest = isValidIndex(indexOf(job.PCP_Dest.theta));
    if (job.Valid_Start && job.Valid_Dest)
    {
        // A negative static clearance is allowed and moves the limit outward.
        job.YPos_LowerBound_StaticClearance =
            std::clamp(job.YPos_LowerBound_StaticClearance, -STATIC_CLEARANCE_LIMIT, STATIC_CLEARANCE_LIMIT);
        job.YPos_UpperBound_StaticClearance =
            std::clamp(job.YPos_UpperBound_StaticClearance, -STATIC_CLEARANCE_LIMIT, STATIC_CLEARANCE_LIMIT);
        limitAdjust(job.PCP_Start_Adj, job.PCP_Start_Adj, lowerLimits, job.YPos_LowerBound_StaticClearance,
                    upperLimits, job.YPos_UpperBound_StaticClearance);
        limitAdjust(job.PCP_Destination_Adj, job.PCP_Destination_Adj, lowerLimits, job.YPos_LowerBound_StaticClearance,
                    upperLimits, job.YPos_UpperBound_StaticClearance);
        job.DynamicYClearance = std::clamp(job.DynamicYClearance, 0.0, DYNAMIC_CLEARANCE_LIMIT);
        computeEffectiveLimits(job, work);

        // The ends enter as LCIM_FREE even when they were moved onto a limit; otherwise the
        // reduction would merge them with the run of contour points beside them and leave that run
        // unreplaced.
        std::vector<PCP> path = {PCP(job.PCP_Start_Adj.theta, job.PCP_Start_Adj.Y, LCIM_FREE),
                                 PCP(job.PCP_Destination_Adj.theta, job.PCP_Destination_Adj.Y, LCIM_FREE)};
        const int32_t startIndex = indexOf(path.front().theta);
        const int32_t destinationIndex = indexOf(path.back().theta);
        // Where the clearances close the corridor between the ends, points placed on one limit violate
        // the other and the interaction below would never settle: no path then.
        const int32_t closed =
            closedCorridorIndex(work, std::min(startIndex, destinationIndex), std::max(startIndex, destinationIndex));
        // Every point inserted in a corridor that is open lies on its own grid angle and limit, so a path
        // that grows beyond two points per grid angle has not settled (a corridor narrower than the margins).
        const size_t maxPoints = 2 * static_cast<size_t>(count) + 2;
        bool settled = closed < 0;
        if (!settled)
            TRACE_STREAM(pathCalculatorTrace, 1,
                         calculatorName << "::ComputePath(): no path: the corridor is closed at theta="
                                        << DefaultFloatText(gridTheta(closed)) << "deg (lower="
                                        << DefaultFloatText(work.effectiveLower[closed]) << "um, upper="
                                        << DefaultFloatText(work.effectiveUpper[closed]) << "um)");
        for (int32_t iteration = 1; settled; ++iteration)
        {
            TRACE_STREAM(pathCalculatorTrace, 2,
                         "  limit-contour-interaction iteration count=" << std::to_string(iteration)
                                                                         << ", total points=" << std::to_string(path.size()));
            // A point placed on one limit bends the path and may push a segment over the other, so
            // both limits are treated in turn until a full round adds nothing.
            const int32_t lower = insertViolations(path, work.effectiveLower, false, maxPoints);
            TRACE_STREAM(pathCalculatorTrace, 2, "   lower-limit-contour-interaction: added points=" << std::to_string(lower));
            const int32_t upper = lower < 0 ? -1 : insertViolations(path, work.effectiveUpper, true, maxPoints);
            TRACE_STREAM(pathCalculatorTrace, 2, "   upper-limit-contour-interaction: added points=" << std::to_string(upper));
            if (lower < 0 || upper < 0)
            {
                settled = false;
                TRACE_STREAM(pathCalculatorTrace, 1,
                             calculatorName << "::ComputePath(): no path: the limit-contour interaction did not settle "
                                               "within "
                                            << std::to_string(maxPoints) << " points");
            }
            if (lower == 0 && upper == 0)
                break;
        }
        if (settled)
        {
            if (job.DisableSegmentReductionPhase)
            {
                TRACE_STREAM(pathCalculatorTrace, 1, " disabled segment reduction");
            }
            else
            {
                TRACE_STREAM(pathCalculatorTrace, 1, " segment reduction phase...");
                TRACE_STREAM(pathCalculatorTrace, 2, " before reduction: total points=" << std::to_string(path.size()));
                const int32_t curvatures = reduceSegments(path, work);
                TRACE_STREAM(pathCalculatorTrace, 2, " after reduction: total points=" << std::to_string(path.size()));
                TRACE_STREAM(pathCalculatorTrace, 2, " detectedCurvaturesCount=" << std::to_string(curvatures));
            }
            job.calculatorName = calculatorName;
            job.LPCP_Path = std::move(path);
        }
        else
        {
            // The transport reads a job without both success flags as a refused path.
            job.Valid_Start = false;
            job.Valid_Dest = false;
            job.LPCP_Path.clear();
        }
    }
    TRACE_STREAM(pathCalculatorTrace, 1,
                 calculatorName << ": PathComputationJob:\n" << job.toString() << "\n" << pathText(job, -1));
    lastJob = job;
}

// Uses the clearances as they stand in the job, so they must be clamped before. The limits are
// filled for the whole grid, not just between the ends.
void PathCalculator_Base::computeEffectiveLimits(const PathComputationJob& job, WorkingValues& values) const
{
    const double requested = job.DynamicYClearanceBoundaryPointFactorSlope;
    values.slope = requested >= SLOPE_MIN && requested <= SLOPE_MAX ? requested : defaultSlope;
    values.slopeStep = thetaStep * values.slope;
    // Slope 0.1 gives a step of 0.025 and a window of 40 grid angles, which is 10 degrees.
    values.window = static_cast<int32_t>(std::ceil(1.0 / values.slopeStep));
    const int32_t start = indexOf(job.PCP_Start_Adj.theta);
    const int32_t destination = indexOf(job.PCP_Destination_Adj.theta);
    // The dynamic clearance grows with the angular distance from each end and is full beyond the window.
    auto factor = [&values](int32_t boundary, int32_t index) {
        // An end lies between its grid angle, n = 0, and the next one, n = 1. Both get 0, so the
        // interpolated limit at the end carries no dynamic clearance and an end placed on the
        // static limit does not violate it. For the same reason the right side counts from n - 1:
        // with a window of 40, n = 40 gives 0.975 while n = -40 already gives 1.
        const int32_t n = index - boundary;
        if (n <= -values.window || n > values.window)
            return 1.0;
        if (n < 0)
            return -n * values.slopeStep;
        if (n <= 1)
            return 0.0;
        return (n - 1) * values.slopeStep;
    };
    values.effectiveLower.resize(count);
    values.effectiveUpper.resize(count);
    for (int32_t index = 0; index < count; ++index)
    {
        // The factors multiply, so between close ends the clearance stays partial: 20 steps from
        // both ends at slope 0.1 it is 0.475 * 0.5 = 0.2375 of the full value.
        const double dynamic = job.DynamicYClearance * factor(start, index) * factor(destination, index);
        values.effectiveLower[index] = lowerLimits[index] + job.YPos_LowerBound_StaticClearance + dynamic;
        values.effectiveUpper[index] = upperLimits[index] - job.YPos_UpperBound_StaticClearance - dynamic;
    }
}

// Gives the first closed grid angle of the inclusive range, or -1. Limits that just meet count as
// open.
int32_t PathCalculator_Base::closedCorridorIndex(const WorkingValues& values, int32_t from, int32_t to) const
{
    for (int32_t index = std::max(from, 0); index <= std::min(to, count - 1); ++index)
        if (values.effectiveLower[index] > values.effectiveUpper[index])
            return index;
    return -1;
}

// Looks at the segment's ends and the grid angles between them. That is enough because segment and
// limit are both straight between grid angles, so their difference peaks at one of these places.
// out is written only when a violation is found.
bool PathCalculator_Base::worstViolation(const PCP& p, const PCP& q, const std::vector<double>& limit, bool upperMode,
                                         PCP& out) const
{
    const PCP& r = p.theta <= q.theta ? p : q;
    const PCP& s = p.theta <= q.theta ? q : p;
    // With 0 as the start and strict comparisons, a point exactly on the limit is no violation,
    // and of equal depths the first one wins.
    double worst = 0.0;
    bool found = false;
    // The margin puts the new point slightly inside, so that rounding does not make it a violation
    // itself in the next pass.
    auto consider = [&](double theta, double y, double limitY) {
        const double difference = y - limitY;
        if (upperMode ? difference > worst : difference < worst)
        {
            worst = difference;
            out = upperMode ? PCP(theta, limitY - insideMargin, LCIM_ADJ_HI_LIMIT)
                            : PCP(theta, limitY + insideMargin, LCIM_ADJ_LO_LIMIT);
            found = true;
        }
    };
    consider(r.theta, r.Y, interpolate(limit, 0.0, r.theta));
    const int32_t last = std::min(indexOf(s.theta), count - 1);
    // A segment without a theta difference skips this loop, so the division below never sees zero.
    for (int32_t index = std::max(indexOf(r.theta) + 1, 0); index <= last; ++index)
    {
        const double theta = gridTheta(index);
        // Exact at the segment's end: an end on a grid angle is not taken for a violation of its own.
        consider(theta, std::lerp(r.Y, s.Y, (theta - r.theta) / (s.theta - r.theta)), limit[index]);
    }
    consider(s.theta, s.Y, interpolate(limit, 0.0, s.theta));
    return found;
}

// Returns the number of points added, 0 when no segment crosses the limit, or -1 once the path
// holds more than maxPoints; the points added so far then stay in it.
int32_t PathCalculator_Base::insertViolations(std::vector<PCP>& path, const std::vector<double>& limit, bool upperMode,
                                              size_t maxPoints) const
{
    int32_t total = 0;
    for (int32_t inserted = -1; inserted != 0;)
    {
        inserted = 0;
        // The size is read anew as the path grows. After an insertion the next step tests the new
        // point against the old end; the part before the new point waits for the next pass, hence
        // the outer loop.
        for (size_t index = 0; index + 1 < path.size(); ++index)
        {
            PCP violation;
            if (!worstViolation(path[index], path[index + 1], limit, upperMode, violation))
                continue;
            // The pass goes on with the new point and the old segment's end.
            path.insert(path.begin() + static_cast<std::ptrdiff_t>(index) + 1, violation);
            ++inserted;
            if (path.size() > maxPoints)
                return -1;
        }
        total += inserted;
    }
    return total;
}
