/*
 * Tabulates, on a fixed grid of theta angles, the lowest and highest Y the carriage may take, and
 * answers point checks against those tables. The constructor fills them from the housing geometry;
 * after that indexOf maps an angle to its grid cell and interpolate reads a limit between two grid
 * angles. The point checks run through limitAdjust, which moves a point onto the limit it breaks
 * and marks that in the point's mode. The mutex guards the last job and the working values, while
 * the table queries take no lock.
 */
#include "PathCalculator_Base.h"

#include "HousingGeometry.h"
#include "PathCalculatorTrace.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RobotCoordinateTranslation_Base.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>

TraceScope pathCalculatorTrace("PathCalculator_Base");

// The count has two extra entries: one makes the last angle inclusive, the other gives its cell a
// right neighbour to interpolate with. With a step of 0.25 and grid indices from -92 to 1532 that
// is 1532 + 1 + 1 + 92 = 1626.
PathCalculator_Base::PathCalculator_Base(const std::string& name, bool withSampler, double upperRaise)
    : calculatorName(name), backContour(HousingGeometry::backContour()), frontContour(HousingGeometry::frontContour()),
      armOutline(HousingGeometry::armOutline(withSampler)),
      stepsPerTurn(static_cast<int32_t>(std::floor(360.0 / thetaStep + 0.5))),
      firstIndex(static_cast<int32_t>(std::floor(thetaMin / thetaStep))),
      count(static_cast<int32_t>(std::floor(thetaMax / thetaStep)) + 1 + 1 - firstIndex)
{
    std::vector<HousingGeometry::CarriageRange> turn;
    turn.reserve(stepsPerTurn);
    for (int32_t step = 0; step < stepsPerTurn; ++step)
    {
        const float theta = static_cast<float>(step) * static_cast<float>(thetaStep);
        turn.push_back(HousingGeometry::carriageRangeAt(theta, armOutline, backContour, frontContour));
    }
    // Grid angles below 0 and from 360 on repeat the first turn.
    lowerLimits.resize(count);
    upperLimits.resize(count);
    for (int32_t index = 0; index < count; ++index)
    {
        // The % operator keeps the sign, hence the second modulo: -92 becomes 1348, the entry for
        // 337 degrees.
        const int32_t inTurn = ((index + firstIndex) % stepsPerTurn + stepsPerTurn) % stepsPerTurn;
        lowerLimits[index] = turn[inTurn].lower;
        upperLimits[index] = turn[inTurn].upper;
    }
    // The extremes are taken before the raise, so they describe the limits without upperRaise.
    maxLower = *std::max_element(lowerLimits.begin(), lowerLimits.end());
    minLower = *std::min_element(lowerLimits.begin(), lowerLimits.end());
    minUpper = *std::min_element(upperLimits.begin(), upperLimits.end());
    maxUpper = *std::max_element(upperLimits.begin(), upperLimits.end());
    for (double& upper : upperLimits)
        upper += upperRaise;
}

PathCalculator_Base::~PathCalculator_Base() = default;

int32_t PathCalculator_Base::indexOf(double theta) const
{
    // A cast alone would truncate towards zero: -23.01 must give -1, off the grid, and not 0.
    return static_cast<int32_t>(std::floor(theta / thetaStep)) - firstIndex;
}

// Outside the table the first or last value holds. At 0.3 the result lies 0.05 / 0.25 = 0.2 of the
// way from entry 93 to entry 94.
double PathCalculator_Base::interpolate(const std::vector<double>& limit, double offset, double theta) const
{
    const int32_t index = indexOf(theta);
    if (index < 0)
        return limit.front() + offset;
    if (index + 1 >= count)
        return limit.back() + offset;
    const double fraction = theta - std::floor(theta / thetaStep) * thetaStep;
    const double here = limit[index] + offset;
    const double next = limit[index + 1] + offset;
    return here + (next - here) * fraction / thetaStep;
}

double PathCalculator_Base::lowerLimitAt(double theta) const
{
    return interpolate(lowerLimits, 0.0, theta);
}

double PathCalculator_Base::upperLimitAt(double theta) const
{
    return interpolate(upperLimits, 0.0, theta);
}

// Returns false only for an angle off the grid; a point that had to be moved still gives true. A
// point inside keeps the mode it came with. pcp and adjusted may be the same object.
bool PathCalculator_Base::limitAdjust(const PCP& pcp, PCP& adjusted, const std::vector<double>& lower,
                                      double lowerOffset, const std::vector<double>& upper, double upperOffset) const
{
    adjusted = pcp;
    if (!isValidIndex(indexOf(pcp.theta)))
        return false;
    const double low = interpolate(lower, lowerOffset, pcp.theta);
    const double high = interpolate(upper, -upperOffset, pcp.theta);
    if (low > pcp.Y)
    {
        adjusted.Y = low;
        adjusted.lcim = LCIM_ADJ_LO_LIMIT;
    }
    else if (pcp.Y > high)
    {
        adjusted.Y = high;
        adjusted.lcim = LCIM_ADJ_HI_LIMIT;
    }
    return true;
}

bool PathCalculator_Base::adjustToContour(const PCP& pcp, PCP& adjusted, double clearance) const
{
    return limitAdjust(pcp, adjusted, lowerLimits, clearance, upperLimits, clearance);
}

bool PathCalculator_Base::CheckPPYTZPointWithinContour(const PhysPosYTZ& ytz, const RCP& rcp, double clearance) const
{
    const PCP query(ytz, rcp);
    PCP adjusted;
    const bool within = adjustToContour(query, adjusted, clearance) && adjusted.lcim == LCIM_FREE;
    TRACE_STREAM(pathCalculatorTrace, 1,
                 calculatorName << "::CheckPPYTZPointWithinContour " << ytz.toString() << " "
                                << (within ? "is" : "NOT") << " within housing contour");
    TRACE_STREAM(pathCalculatorTrace, 1, " pcp_query=" << query.toString() << ", pcp_adj=" << adjusted.toString());
    return within;
}

bool PathCalculator_Base::CheckCoordinateForToolValid(const RobotCoordinateTranslation_Base& translation,
                                                      double clearance) const
{
    TRACE_STREAM(pathCalculatorTrace, 1,
                 calculatorName << "::CheckCoordinateForToolValid: " << translation.toString(""));
    if (!translation.validity().allValid())
        return false;
    return CheckPPYTZPointWithinContour(translation.ytz(), translation.rcp(), clearance);
}

// Negative outside the corridor: a point 5 above the upper limit gives -5.
double PathCalculator_Base::clearanceOf(const PhysPosYTZ& ytz, const RCP& rcp) const
{
    const PCP point(ytz, rcp);
    return std::min(point.Y - lowerLimitAt(point.theta), upperLimitAt(point.theta) - point.Y);
}

double PathCalculator_Base::lowerLimitPlus(const PCP& pcp, double offset) const
{
    return lowerLimitAt(pcp.theta) + offset;
}

double PathCalculator_Base::upperLimitMinus(const PCP& pcp, double offset) const
{
    return upperLimitAt(pcp.theta) - offset;
}

PathComputationJob PathCalculator_Base::lastJobCopy() const
{
    MutexLock<Mutex> lock(mutex);
    return lastJob;
}

// These belong to the last job with both ends on the grid, while lastJob changes with each
// computation.
PathCalculator_Base::WorkingValues PathCalculator_Base::workingValues() const
{
    MutexLock<Mutex> lock(mutex);
    return work;
}
