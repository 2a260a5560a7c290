/*
 * Decides whether a move may go to its destination. ValidateMoveDestination settles the position
 * grace, lets HousingFor choose the contour, has the nearest valid position computed against it
 * and allows the move if that position is exact or closer than the grace. The verdict only points
 * to the housing, which comes from the path computation passed in, so that object has to outlive
 * the verdict.
 */
#include "MoveDestinationValidation.h"

#include "ContourBasedPathComputation.h"
#include "DeviceTransportTrace.h"
#include "RobotCoordinateTranslation_Base.h"
#include "Trace.h"

namespace
{
// Binding a reference needs only the scope's address, so the order in which the source files are
// initialized does not matter here.
TraceScope& scope = deviceTransportPositionTrace;

// Five degrees to each side in steps of 0.02 make 10 / 0.02 = 500 steps, about 501 trials, unless
// theta's axis range cuts the interval.
constexpr double searchThetaHalfRange = 5.0;
constexpr double searchThetaStep = 0.02;

const char* Bit(bool value) { return value ? "1" : "0"; }
}  // namespace

PathCalculator_Base& HousingFor(int32_t toolIndex, const MoveDestinationRequest& request,
                                const MoveHousingSituation& situation, ContourBasedPathComputation& computation)
{
    const bool sensorTool = toolIndex == 3 || toolIndex == 4;
    // The open housing is tested first, so a robot without an enclosure never gets a closed
    // contour, even with a sampler present.
    if ((sensorTool && !request.RestrictiveHousingPolicy) || request.PathControl_AllowOpenHousing ||
        !situation.enclosureInstalled)
        return computation.open;
    if (situation.samplerPresent)
        return computation.closedSamplerAndFC;
    return computation.closedFCOnly;
}

MoveDestinationVerdict ValidateMoveDestination(const std::string& deviceName, const MoveDestinationRequest& request,
                                               const MoveHousingSituation& situation,
                                               ContourBasedPathComputation& computation)
{
    // The destination is required and must not be null; only requestedDestination may be.
    RobotCoordinateTranslation_Base& destination = *request.destination;
    MoveDestinationVerdict verdict;
    TRACE_STREAM(scope, 1, " Dest: " << destination.toStringWithParams(" ."));
    if (request.requestedDestination != nullptr)
        TRACE_STREAM(scope, 1, " Dest(orig): " << request.requestedDestination->toStringWithParams(" ."));

    // Mode 1 forbids any grace, mode 2 takes the request's own value and every other mode the
    // default.
    verdict.graceAllowed = request.PositionGraceMode != 1;
    if (verdict.graceAllowed)
        verdict.grace = request.PositionGraceMode == 2 ? request.PositionGrace : situation.defaultPositionGrace;
    TRACE_STREAM(scope, 1, " Position grace:");
    if (verdict.graceAllowed)
        TRACE_STREAM(scope, 1, "  allowed with grace=" << verdict.grace << "um");
    else
        TRACE_STREAM(scope, 1, "  NOT allowed");

    verdict.housing = &HousingFor(destination.tool().ToolIdx, request, situation, computation);
    TRACE_STREAM(scope, 1, " Using Housing '" << verdict.housing->name() << "'");

    // The assignment yields verdict.nearest itself, so nearest is another name for that member and
    // not for a temporary.
    const NearestValidYTZ& nearest = verdict.nearest =
        ComputeNearestValidYTZFromXYZ(deviceName, destination, *verdict.housing, searchThetaHalfRange,
                                      searchThetaStep, situation.staticClearance);
    // The comparison is strict: with a grace of 50 um, a distance of 49.9 passes and one of 50
    // does not.
    const bool withinGrace = verdict.graceAllowed && verdict.grace > nearest.distance_near;
    verdict.proceed = nearest.exact() || withinGrace;

    const PhysPosXYZ xyz = destination.xyz();
    TRACE_STREAM(scope, 1, " Nearest valid position of TMC=(" << request.moveCookie.toString() << "):");
    TRACE_STREAM(scope, 1, "  XYZ_dest=" << xyz.toString());
    TRACE_STREAM(scope, 1, "   XYZ_near=" << nearest.XYZ_near.toString());
    TRACE_STREAM(scope, 1, "  YTZ_dest=" << destination.ytz().toString());
    TRACE_STREAM(scope, 1, "   YTZ_near=" << nearest.YTZ_near.toString());
    if (nearest.exact())
        TRACE_STREAM(scope, 1, "  ==> Position achieved EXACTLY.");
    else
    {
        TRACE_STREAM(scope, 1, "  ==> Position " << (withinGrace ? "achieved with grace" : "*** OUT OF VALID RANGE ***")
                                                 << ":");
        TRACE_STREAM(scope, 1, "   xPosProjection=" << Bit(nearest.xPosProjection) << ", axisRangeAdjusted="
                                                    << Bit(nearest.axisRangeAdjusted) << ", housingAdjusted="
                                                    << Bit(nearest.housingAdjusted) << ", distance_near="
                                                    << nearest.distance_near << "um, distance_grace_limit="
                                                    << verdict.grace << "um");
        TRACE_STREAM(scope, 1, "   dx=" << nearest.XYZ_near.x - xyz.x << "um, dy=" << nearest.XYZ_near.y - xyz.y << "um");
    }
    TRACE_STREAM(scope, 1, "  housingClearance=" << nearest.housingClearance << "um");
    return verdict;
}
