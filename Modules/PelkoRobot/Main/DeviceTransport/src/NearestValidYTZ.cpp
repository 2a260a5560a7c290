/*
 * Searches for the axis position closest to a destination with regard to the axis ranges and the
 * housing's contour. A destination given in axis coordinates is clamped in theta and y, one given
 * in XYZ is projected onto the axes and clamped in y. If the clamping or the contour check changed
 * or rejected the position, a search over theta tries points adjusted to the contour. Distances
 * are measured from XYZ_reference, so both branches set it before the search.
 */
#include "NearestValidYTZ.h"

#include "DeviceTransportTrace.h"
#include "FullParametricTranslation.h"
#include "PCP.h"
#include "PathCalculator_Base.h"
#include "RobotAxisBounds.h"
#include "RobotCoordinateTranslation_Base.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
TraceScope& scope = deviceTransportPositionApproximationTrace;

void TraceLine(const std::string& text) { TRACE_STREAM(scope, 1, "| " << text); }

const char* Bit(bool value) { return value ? "1" : "0"; }

// The theta interval and step of the search: a half range of at least 1 degree, clamped onto theta's axis
// range, and a step between 0.01 and 1 degree.
void SearchInterval(double theta, double thetaHalfRange, double thetaStep, double& lo, double& hi, double& step)
{
    // The lower limits keep the search meaningful for tiny arguments: a half range of 0.3 becomes
    // 1, and a step of 0 becomes 0.01, without which the trial loop would never advance. The sign
    // of either argument is ignored.
    const double half = std::max(std::fabs(thetaHalfRange), 1.0);
    ClampThetaToAxis(theta - half, lo);
    ClampThetaToAxis(theta + half, hi);
    step = std::clamp(std::fabs(thetaStep), 0.01, 1.0);
}
}  // namespace

NearestValidYTZ ComputeNearestValidYTZFromXYZ(const std::string& deviceName,
                                              RobotCoordinateTranslation_Base& destination,
                                              const PathCalculator_Base& housing, double thetaHalfRange,
                                              double thetaStep, double staticClearance)
{
    const RTP tool = destination.tool();
    const RCP rcp = destination.rcp();
    NearestValidYTZ result;
    TRACE_STREAM(scope, 1, deviceName << "::ComputeNearestValidYTZFromXYZ:");
    TraceLine("RCT_dest: " + destination.toStringWithParams("| "));
    TraceLine("Check primary coordinates:");

    if (destination.isFromYTZ())
    {
        result.YTZ_near = destination.ytz();
        const TranslationValidity validity = destination.validity();
        if (validity.ValidYTZ_Angle == 0)
        {
            ClampThetaToAxis(result.YTZ_near.theta, result.YTZ_near.theta);
            result.axisRangeAdjusted = true;
        }
        if (validity.ValidYTZ_YPos == 0)
        {
            ClampYToAxis(result.YTZ_near, result.YTZ_near);
            result.axisRangeAdjusted = true;
        }
        // Translated after the clamping, so in this branch distance_near is measured from the
        // clamped position and does not include the clamping's own shift.
        destination.translateToXYZ(result.YTZ_near, result.XYZ_reference, false);
        TraceLine(" YTZ: " + result.YTZ_near.toString());
        TraceLine(std::string(" YTZ is ") + (result.axisRangeAdjusted ? "***Y/T ADJUSTED***" : "valid in y/t"));
    }
    else
    {
        result.XYZ_reference = destination.xyz();
        double deviation = 0.0;
        const TranslationValidity projection = destination.projectToYTZ(result.XYZ_reference, result.YTZ_near, deviation);
        // A projection in x alone does not start the search below; it shows up in distance_near
        // instead.
        result.xPosProjection = projection.ValidXYZ_XPos == 0;
        TraceLine(" XYZ: " + result.XYZ_reference.toString());
        TraceLine(std::string(" YTZ is ") + (result.xPosProjection ? "***X-ADJUSTED/PROJECTION***" : "valid in x"));
        if (result.xPosProjection)
            TRACE_STREAM(scope, 1, "  radiusDeviation=" << deviation << "um");
        TranslationValidity yCheck;
        // Checked before the clamp, since afterwards y would be in range and the adjustment could
        // no longer be noticed.
        CheckYTZ_YPos(result.YTZ_near, yCheck);
        result.axisRangeAdjusted = yCheck.ValidYTZ_YPos == 0;
        ClampYToAxis(result.YTZ_near, result.YTZ_near);
        TraceLine(std::string(" YTZ is ") + (result.axisRangeAdjusted ? "***Y-ADJUSTED***" : "valid in y"));
    }
    TraceLine(" XYZ_reference=" + result.XYZ_reference.toString());
    TraceLine(" YTZ_near=" + result.YTZ_near.toString());
    TraceLine(std::string("XPosProjection=") + Bit(result.xPosProjection));
    TraceLine(std::string("AxisRangeAdjusted=") + Bit(result.axisRangeAdjusted));

    result.housingAdjusted = !housing.CheckPPYTZPointWithinContour(result.YTZ_near, rcp, staticClearance);
    TRACE_STREAM(scope, 1, "| Housing check with '" << housing.name() << "' with static clearance=" << staticClearance
                                                     << "um :");
    TraceLine(std::string(" HousingAdjusted=") + Bit(result.housingAdjusted));

    // An adjustment of the axis range starts the search even if the contour is kept, because
    // another theta may bring the tool closer to the reference.
    if (result.axisRangeAdjusted || result.housingAdjusted)
    {
        TraceLine("Iterative search for nearest valid point within y-axis range and housing-boundaries:");
        double thetaLo = 0.0;
        double thetaHi = 0.0;
        double step = 0.0;
        SearchInterval(result.YTZ_near.theta, thetaHalfRange, thetaStep, thetaLo, thetaHi, step);
        TRACE_STREAM(scope, 2, "|  search minimum distance for theta=" << thetaLo << "..." << thetaHi << "deg, step "
                                                                         << step << "deg...");
        // Copied before the loop, because YTZ_near is overwritten by each better trial and all
        // trials have to start from the same y.
        const double y = result.YTZ_near.y;
        double distanceMin = std::numeric_limits<double>::max();
        // Each trial's theta is computed from its index, so that rounding does not add up over the steps
        // and drop the last trial.
        for (int32_t index = 0;; ++index)
        {
            const double theta = thetaLo + index * step;
            if (theta > thetaHi)
                break;
            PCP adjusted;
            housing.adjustToContour(PCP(PhysPosYTZ(y, theta, 0.0), rcp), adjusted, staticClearance);
            PhysPosYTZ trial = toYTZ(adjusted, rcp);
            trial.z = 0.0;
            // Adjusting to the contour can move y out of its axis range, so the clamp has to come
            // after it and before the distance is measured.
            ClampYToAxis(trial, trial);
            // Starting at the maximum means that a trial whose distance is not filled in cannot
            // win the strict comparison below.
            double distance = std::numeric_limits<double>::max();
            ComputeDistanceOfXYZAndYTZFullParametric(result.XYZ_reference, trial, tool, rcp, distance);
            TRACE_STREAM(scope, 2, "|  .YTZ_trial=" << trial.toString() << ", distance_trial=" << distance << "um");
            // Of equally distant trials the first one stays, which is the one with the lowest
            // theta. If no trial wins, YTZ_near remains the clamped position from before the
            // search.
            if (distance < distanceMin)
            {
                result.YTZ_near = trial;
                distanceMin = distance;
            }
        }
        TRACE_STREAM(scope, 1, "|  YTZ_near=" << result.YTZ_near.toString() << ", distance_min=" << distanceMin << "um");
    }

    destination.translateToXYZ(result.YTZ_near, result.XYZ_near, false);
    TraceLine("Valid point: XYZ_near=" + result.XYZ_near.toString());
    // Measured anew instead of taking distanceMin, which exists only if the search ran. A
    // destination that was merely projected in x gets its distance here as well.
    ComputeDistanceOfXYZAndYTZFullParametric(result.XYZ_reference, result.YTZ_near, tool, rcp, result.distance_near);
    result.housingClearance = housing.clearanceOf(result.YTZ_near, rcp);
    TRACE_STREAM(scope, 1, "|  YTZ_near=" << result.YTZ_near.toString() << ", distance_near=" << result.distance_near
                                          << "um, housingClearance=" << result.housingClearance << "um");
    return result;
}
