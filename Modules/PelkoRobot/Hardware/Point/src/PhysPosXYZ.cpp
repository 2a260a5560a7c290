/*
 * Converts between millimetre vectors and positions in micrometres, and prints positions for
 * traces. The vector carries no pose selector or range, so a round trip through it loses the
 * chosen side.
 */
#include "PhysPosXYZ.h"

#include "DefaultFloatText.h"
#include "RobotAxisBounds.h"
#include "Vector3.h"

PhysPosXYZ::PhysPosXYZ(const Vector3& millimetres)
    : x(millimetres.X * MmToUmFactor()), y(millimetres.Y * MmToUmFactor()), z(millimetres.Z * MmToUmFactor())
{
}

Vector3 PhysPosXYZ::toVector() const
{
    return {x * 0.001, y * 0.001, z * 0.001};
}

std::string PhysPosXYZ::toString() const
{
    return "PhysPosXYZ(" + DefaultFloatText(x) + "um, " + DefaultFloatText(y) + "um, " + DefaultFloatText(z) +
           "um, " + PoseSelectorText(poseSelector) + ", " + PoseRangeText(poseRange) + ")";
}
