#pragma once

#include "RobotPose.h"

#include <cstdint>
#include <string>

class Vector3;

// A position in the Cartesian frame of the sample bed, in um, with the pose words that tell a
// translation to joints which side of the arm is to reach it. A plain value; any thread may use its own
// copies.
class PhysPosXYZ
{
public:
    PhysPosXYZ() = default;
    PhysPosXYZ(double x, double y) : x(x), y(y) {}
    PhysPosXYZ(double x, double y, double z, int32_t selector) : x(x), y(y), z(z), poseSelector(selector) {}
    // From a vector in millimetres.
    explicit PhysPosXYZ(const Vector3& millimetres);

    // The position in millimetres; the pose words are dropped.
    Vector3 toVector() const;
    // "PhysPosXYZ(<x>um, <y>um, <z>um, <selector>, <range>)".
    std::string toString() const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int32_t poseSelector = POSE_YT_AUTO;
    int32_t poseRange = POSE_UNKNOWN;
};
