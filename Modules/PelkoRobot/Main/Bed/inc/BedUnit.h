#pragma once

#include "ODF_PlateGrid.h"
#include "VesselContent.h"

#include <cstdint>
#include <string>
#include <vector>

class HwLocationFrame;
class ODFObject_Plate;
class RackLocation;

// One grid of a plate on a payload location with the content of each of its vessels, row by row. Owned
// by its location; used on the bed configuration manager's thread.
class BedUnit
{
public:
    // Every vessel holds nothing yet and lies at its well's place on the bed.
    BedUnit(const std::string& locationName, const RackLocation& location, const ODFObject_Plate& plate, int32_t rotation,
            const ODF_PlateGrid& grid, const HwLocationFrame& frame);

    int32_t index() const { return grid.grid_idx; }
    // The vessel at (row, column) of the grid, null outside its ranges.
    VesselContent* vessel(int32_t row, int32_t column);
    const VesselContent* vessel(int32_t row, int32_t column) const;
    std::vector<VesselContent>& allVessels() { return vessels; }

    ODF_PlateGrid grid;
    std::string name;

private:
    std::vector<VesselContent> vessels;
};
