/*
 * Turns positions local to one hardware location into bed coordinates, taking the location's
 * origin from HwLocationTable once at construction.
 */
#include "HwLocationFrame.h"

#include "HwLocationTable.h"
#include "ODFObject_Plate.h"
#include "ODF_PlateGrid.h"
#include "RackLocation.h"

// mLocation must be constructed before mFound, whose initialiser fills it.
HwLocationFrame::HwLocationFrame(int32_t index)
    : mIndex(index), mLocation(), mFound(HwLocationTable::instance().find(index, mLocation))
{
}

Vector3 HwLocationFrame::toBed(const Vector3& local) const
{
    // X and Y are negated, a half turn about Z: local (10, 20, 5) at origin (110, 340.3, 0)
    // becomes (100, 320.3, 5).
    return mLocation.position + Vector3(-local.X, -local.Y, local.Z);
}

bool HwLocationFrame::locationPoint(const RackLocation& location, const ODFObject_Plate& plate, int32_t rotation,
                                    const ODF_PlateGrid& grid, int32_t first, int32_t second, Vector3& out) const
{
    ODF_Vector2D planar;
    double height = 0.0;
    bool placed = false;
    if (location.isPlateLocation())
    {
        // A plate in a drawer is measured from corner 0, elsewhere from corner 1.
        const int32_t corner = mLocation.isDrawerLocation != 0 ? 0 : 1;
        placed = plate.CalcXYPosRelToRefPoint(grid.grid_idx, first, second, location.rotation, corner, planar);
    }
    else if (location.isPlateLoadingLocation())
    {
        placed = plate.CalcXYPosRelToRefPoint(grid.grid_idx, first, second, rotation, 1, planar);
        height = grid.grid_height;
    }
    const Vector3 local(planar.x + location.offset.x, planar.y + location.offset.y, height + location.zoffset);
    // Written even when false is returned, so the caller must test the result before using the
    // point.
    out = toBed(local);
    return placed;
}
