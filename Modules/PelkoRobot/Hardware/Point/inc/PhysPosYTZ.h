#pragma once

#include "RobotPose.h"

#include <cstdint>
#include <string>

// A position in the joint frame of the robot: carriage y in um, arm angle theta in degrees, needle z in
// um, with the side of the arm. Unlike a Cartesian position it names its side by default
// (POSE_YT_SPECIFIC). A plain value; any thread may use its own copies.
class PhysPosYTZ
{
public:
    PhysPosYTZ() = default;
    PhysPosYTZ(double y, double theta) : y(y), theta(theta) {}
    PhysPosYTZ(double y, double theta, double z) : y(y), theta(theta), z(z) {}

    // "PhysPosYTZ(<y>um, <theta>deg, <z>um, <selector>, <range>)".
    std::string toString() const;
    bool operator==(const PhysPosYTZ&) const = default;

    double y = 0.0;
    double theta = 0.0;
    double z = 0.0;
    int32_t poseSelector = POSE_YT_SPECIFIC;
    int32_t poseRange = POSE_UNKNOWN;
};
