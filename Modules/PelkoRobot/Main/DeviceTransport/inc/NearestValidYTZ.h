#pragma once

#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"

#include <string>

class PathCalculator_Base;
class RobotCoordinateTranslation_Base;

// The joint position nearest to a move destination that lies inside the axis ranges and inside one
// housing contour, with how the destination had to be changed to get there. A plain value.
struct NearestValidYTZ
{
    PhysPosXYZ XYZ_reference;  // the destination's Cartesian position, the reference of the distances
    PhysPosYTZ YTZ_near;
    double distance_near = 0.0;  // um from XYZ_reference to the tool point at YTZ_near
    PhysPosXYZ XYZ_near;
    bool xPosProjection = false;     // the destination lay beyond the tool's reach and was projected
    bool axisRangeAdjusted = false;  // y or theta had to be clamped onto its axis range
    bool housingAdjusted = false;    // the first estimate lay outside the housing contour
    double housingClearance = 0.0;   // um from YTZ_near to the nearer contour limit

    // None of the three adjustments was needed.
    bool exact() const { return !xPosProjection && !axisRangeAdjusted && !housingAdjusted; }
};

// Starts from the destination's joint position (or the projection of its Cartesian position), clamps it
// onto the axis ranges and, when it had to be clamped or lies outside the housing, searches theta within
// +-thetaHalfRange (at least 1 degree) in steps of thetaStep (0.01 to 1 degree) for the contour-respecting
// position nearest to the destination. The destination's tool and calibration are used throughout; the
// object is read only (its translations change nothing in it). Traces under "DeviceTransportPositionApproximation", each line after the
// first headed by "| ". Runs on the caller's thread; the housing may be shared.
NearestValidYTZ ComputeNearestValidYTZFromXYZ(const std::string& deviceName,
                                              RobotCoordinateTranslation_Base& destination,
                                              const PathCalculator_Base& housing, double thetaHalfRange,
                                              double thetaStep, double staticClearance);
