/*
 * Keeps the fixed list of hardware locations and hands out copies by index. The single table is
 * filled from constant rows in its constructor and is read through const methods afterwards.
 */
#include "HwLocationTable.h"

namespace
{
// One constant row; drawer and container are not stored here but derived from the index in the
// constructor.
struct LocationRow
{
    int32_t index;
    const char* name;
    Vector3 position;
    int32_t isDrawerLocation;
    int32_t unitBase;
};

// The wash port and the pseudo location of the virtual positions first, then the drawers' front and
// back containers.
const LocationRow locationRows[] = {
    {-1, "HW_VirtualPositions", {0.0, 0.0, 0.0}, 0, 0},
    {0, "HW_Washport", {0.0, 0.0, 0.0}, 0, 0},
    {1, "HW_D1F", {110.0, 340.3, 0.0}, 1, 1},
    {2, "HW_D1B", {110.0, 118.3, 0.0}, 1, 3},
    {3, "HW_D2F", {0.0, 340.3, 0.0}, 1, 1},
    {4, "HW_D2B", {0.0, 118.3, 0.0}, 1, 3},
    {5, "HW_D3F", {-110.0, 340.3, 0.0}, 1, 1},
    {6, "HW_D3B", {-110.0, 118.3, 0.0}, 1, 3},
};
} // namespace

const HwLocationTable& HwLocationTable::instance()
{
    // Built on the first call; the language makes this initialisation happen once even with
    // several threads.
    static const HwLocationTable table;
    return table;
}

HwLocationTable::HwLocationTable()
{
    for (const LocationRow& row : locationRows)
    {
        mPositions[row.index] = row.position;
    }
    for (const LocationRow& row : locationRows)
    {
        HwLocation& location = mLocations[row.index];
        location.index = row.index;
        location.position = row.position;
        location.isDrawerLocation = row.isDrawerLocation;
        location.unitBase = row.unitBase;
        location.name = row.name;
        // The virtual positions and the wash port are no drawer's containers.
        location.drawer = row.isDrawerLocation != 0 ? drawerOfIndex(row.index) : row.index;
        // HW_D2B has index 4, hence drawer (4 + 1) / 2 = 2 and container 2 - 0 = 2. The wash port
        // keeps drawer 0, where drawerOfIndex would give -1.
        location.container = row.isDrawerLocation != 0 ? containerOfIndex(row.index) : 1;
    }
}

// An unknown index leaves out untouched.
bool HwLocationTable::find(int32_t index, HwLocation& out) const
{
    const auto found = mLocations.find(index);
    if (found == mLocations.end())
    {
        return false;
    }
    out = found->second;
    return true;
}

std::vector<int32_t> HwLocationTable::indices() const
{
    std::vector<int32_t> result;
    for (const auto& entry : mLocations)
    {
        result.push_back(entry.first);
    }
    return result;
}
