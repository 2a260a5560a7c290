/*
 * Prints a joint position, y and z in micrometres but theta in degrees, for traces.
 */
#include "PhysPosYTZ.h"

#include "DefaultFloatText.h"

std::string PhysPosYTZ::toString() const
{
    return "PhysPosYTZ(" + DefaultFloatText(y) + "um, " + DefaultFloatText(theta) + "deg, " + DefaultFloatText(z) +
           "um, " + PoseSelectorText(poseSelector) + ", " + PoseRangeText(poseRange) + ")";
}
