/*
 * Gives the names that the positions' texts print. A number without a name, such as range 7, takes
 * the default text, so the text does not show which number it was.
 */
#include "RobotPose.h"

const char* PoseSelectorText(int32_t selector)
{
    switch (selector)
    {
    case POSE_YT_INVERSE:
        return "POSE_YT_INVERSE";
    case POSE_YT_SPECIFIC:
        return "POSE_YT_SPECIFIC";
    default:
        return "POSE_YT_AUTO";
    }
}

const char* PoseRangeText(int32_t range)
{
    switch (range)
    {
    case POSE_BELOW_0:
        return "POSE_BELOW_0";
    case POSE_0_180:
        return "POSE_0_180";
    case POSE_180_360:
        return "POSE_180_360";
    case POSE_ABOVE_360:
        return "POSE_ABOVE_360";
    default:
        return "POSE_UNKNOWN";
    }
}
