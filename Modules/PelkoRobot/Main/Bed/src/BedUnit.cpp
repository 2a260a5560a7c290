/*
 * Lays out the vessels of one plate grid, row by row, each with its position, volume and diameter.
 * vessel() relies on that same order to find one again.
 */
#include "BedUnit.h"

#include "HwLocationFrame.h"
#include "ODFObject_Plate.h"
#include "RackLocation.h"

BedUnit::BedUnit(const std::string& locationName, const RackLocation& location, const ODFObject_Plate& plate,
                 int32_t rotation, const ODF_PlateGrid& grid, const HwLocationFrame& frame)
    : grid(grid), name(locationName + "_U" + std::to_string(grid.grid_idx))
{
    for (int32_t row = grid.FirstRow(); row <= grid.LastRow(); ++row)
        for (int32_t column = grid.FirstColumn(); column <= grid.LastColumn(); ++column)
        {
            VesselContent content;
            content.referenceVolume_ul = grid.volume;
            content.diameter = grid.diameter.x;
            frame.locationPoint(location, plate, rotation, grid, row, column, content.position);
            vessels.push_back(content);
        }
}

// Casting const away is valid, as this overload runs on a non-const object.
VesselContent* BedUnit::vessel(int32_t row, int32_t column)
{
    return const_cast<VesselContent*>(static_cast<const BedUnit*>(this)->vessel(row, column));
}

const VesselContent* BedUnit::vessel(int32_t row, int32_t column) const
{
    if (!grid.IsThisAValidPosition(row, column))
        return nullptr;
    // With rows and columns from 1 and 12 columns, row 2, column 3 gives 1 * 12 + 2 = 14. The
    // 64-bit type keeps the product from overflowing.
    const int64_t at = int64_t{row - grid.FirstRow()} * grid.grid_num_points.x + (column - grid.FirstColumn());
    return at >= 0 && at < static_cast<int64_t>(vessels.size()) ? &vessels[static_cast<size_t>(at)] : nullptr;
}
