#pragma once

#include <cstdint>

// How a translation to joints chooses the side of the arm that reaches a Cartesian point.
enum PoseSelector : int32_t
{
    POSE_YT_AUTO = 0,      // the side follows from the Cartesian y
    POSE_YT_INVERSE = 1,   // the side opposite to the automatic choice
    POSE_YT_SPECIFIC = 2,  // the side the pose range names (0 to 3), else automatic
};

// The interval of the effective arm angle phi (radians) of a pose.
enum PoseRange : int32_t
{
    POSE_UNKNOWN = -1,
    POSE_BELOW_0 = 0,    // phi < 0
    POSE_0_180 = 1,      // 0 <= phi < pi
    POSE_180_360 = 2,    // pi <= phi < 2 pi
    POSE_ABOVE_360 = 3,  // 2 pi <= phi
};

// The names of a selector and of a range; values without a name print as the automatic selector and
// the unknown range.
const char* PoseSelectorText(int32_t selector);
const char* PoseRangeText(int32_t range);
