#pragma once

#include "Vector3.h"

#include <cstdint>
#include <limits>
#include <string>

// One fixed hardware location of the sample bed: the wash port, a front or back container position of
// a drawer, or the pseudo location of the virtual positions, with its nominal origin in bed
// coordinates (millimetres). A plain value.
struct HwLocation
{
    // The index of a record that names no location.
    static constexpr int32_t NO_INDEX = std::numeric_limits<int32_t>::min();

    int32_t index = NO_INDEX;
    Vector3 position;
    // 1 for the six drawer positions, else 0.
    int32_t isDrawerLocation = 0;
    // Drawer 1 to 3; 0 for the wash port; -1 for the virtual positions.
    int32_t drawer = 0;
    // 1 front, 2 back.
    int32_t container = 0;
    // 1 for a front, 3 for a back container, else 0.
    int32_t unitBase = 0;
    std::string name;
};

// The drawer of a drawer location's index (1 to 6), else -1.
int32_t drawerOfIndex(int32_t index);
// The container (1 front, 2 back) of a drawer location's index (1 to 6), else -1.
int32_t containerOfIndex(int32_t index);
// The index of a drawer's container, or HwLocation::NO_INDEX for a pair that names none.
int32_t indexOf(int32_t drawer, int32_t container);
