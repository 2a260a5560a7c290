#pragma once

#include "HwLocation.h"
#include "Vector3.h"

#include <cstdint>

class ODFObject_Plate;
class RackLocation;
class ODF_PlateGrid;

// The frame of one hardware location of the bed: turns positions given relative to the location (a
// rack's reference marks, a plate's wells, a plate-loading location) into bed coordinates. The local
// frame of every hardware location is turned by 180 degrees about the vertical axis against the bed
// frame. A plain value; used on its owner's thread.
class HwLocationFrame
{
public:
    // Looks the index up in the hardware location table.
    explicit HwLocationFrame(int32_t index);

    int32_t index() const { return mIndex; }
    bool found() const { return mFound; }
    const HwLocation& location() const { return mLocation; }

    // position + (-x, -y, z).
    Vector3 toBed(const Vector3& local) const;
    // The bed position of the well (first, second) of the grid of a plate on the rack location, or of
    // a plate loaded onto it; answers the plate's success flag (false for any other kind of location).
    bool locationPoint(const RackLocation& location, const ODFObject_Plate& plate, int32_t rotation,
                       const ODF_PlateGrid& grid, int32_t first, int32_t second, Vector3& out) const;

private:
    int32_t mIndex;
    // Made before mFound, which the look-up fills it for.
    HwLocation mLocation;
    bool mFound;
};
