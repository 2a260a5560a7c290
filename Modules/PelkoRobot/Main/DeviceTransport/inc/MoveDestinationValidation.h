#pragma once

#include "CTALP.h"
#include "NearestValidYTZ.h"

#include <cstdint>
#include <string>

class ContourBasedPathComputation;
class PathCalculator_Base;
class RobotCoordinateTranslation_Base;

// What a path move asks of its destination: the destination driven (and the requested one when the
// sequence changed it), the move cookie, the grace and the housing policies of the job.
struct MoveDestinationRequest
{
    RobotCoordinateTranslation_Base* destination = nullptr;
    // The destination as requested, when the driven one was adjusted from it; else null.
    const RobotCoordinateTranslation_Base* requestedDestination = nullptr;
    CTALP moveCookie;
    // 1 no grace, 2 PositionGrace, any other the device's default grace.
    int32_t PositionGraceMode = 0;
    double PositionGrace = 0.0;
    bool RestrictiveHousingPolicy = true;
    bool PathControl_AllowOpenHousing = false;
};

// The device's side of the validation: the housing it has and its clearance and default grace.
struct MoveHousingSituation
{
    bool enclosureInstalled = false;
    bool samplerPresent = false;
    double staticClearance = 500.0;
    double defaultPositionGrace = 1500.0;
};

// The outcome: the housing chosen, the nearest valid position, and whether the move may go there.
struct MoveDestinationVerdict
{
    PathCalculator_Base* housing = nullptr;
    bool graceAllowed = false;
    double grace = 0.0;
    NearestValidYTZ nearest;
    // The nearest valid position is the destination itself, or lies strictly within the grace.
    bool proceed = false;
};

// The housing contour a move of the tool keeps to: the beam and the detector of the reflection sensor
// work over the marks without the housing's restriction unless the job asks for it; every other tool
// keeps to the closed housing when there is one, and no tool when the job allows the open housing.
PathCalculator_Base& HousingFor(int32_t toolIndex, const MoveDestinationRequest& request,
                                const MoveHousingSituation& situation, ContourBasedPathComputation& computation);

// Chooses the housing contour by tool and policies, finds the nearest valid position of the destination
// in it (theta searched +-5 degrees in steps of 0.02 degrees) and decides by the grace whether the move
// goes there. Traces the decision under "DeviceTransportPosition". Runs on the caller's thread.
MoveDestinationVerdict ValidateMoveDestination(const std::string& deviceName, const MoveDestinationRequest& request,
                                               const MoveHousingSituation& situation,
                                               ContourBasedPathComputation& computation);
