#pragma once

#include "ODF_Vector2D.h"
#include "ODF_Vector2I.h"

#include <cstdint>

class CAVariant;
class ODF_JsonNode;

// One grid of positions (wells or vials) of a plate: its origin corner, spacing, size, well geometry and
// index-address numbering. Pairs hold the column (x) direction in element 0 and the row (y) direction in
// element 1. Corners are numbered 1 (low x, low y), 2 (high x, low y), 3 (low x, high y), 4 (high x,
// high y). The fields are named by their JSON keys. A plain value.
class ODF_PlateGrid
{
public:
    // Reads the members of one element of a plate's "grids"; reports go to the node's reader.
    void ReadJson(const ODF_JsonNode& node);
    // The object of all members, pairs as two-element arrays, bools as 0 or 1.
    CAVariant ToVariant() const;
    // Reads a well diameter: two doubles in 0 to 100, and element 0 at least 0.5.
    static void ReadDiameter(const ODF_JsonNode& node, ODF_Vector2D& diameter);
    // True for a list of 1 to 20 grids; an absent node answers false, anything else reports.
    static bool CheckGridCount(const ODF_JsonNode& grids);

    int32_t FirstColumn() const { return rc_start_idx.x; }
    int32_t FirstRow() const { return rc_start_idx.y; }
    // Worked in 64 bits: a count out of its range is kept as read.
    int64_t LastColumn() const { return int64_t{FirstColumn()} + grid_num_points.x - 1; }
    int64_t LastRow() const { return int64_t{FirstRow()} + grid_num_points.y - 1; }
    int64_t LastIdxAddress() const { return int64_t{idxaddress_start_idx} + IdxAddressCount() - 1; }
    int64_t IdxAddressCount() const { return int64_t{grid_num_points.x} * grid_num_points.y; }
    // The last column and the last row.
    ODF_Vector2I GetLastRowCol() const;

    bool IsThisAValidPosition(int32_t row, int32_t column) const;
    bool IsThisAValidIdxAddress(int32_t indexAddress) const;
    // The conversions between a position and its index address; both leave the outputs unchanged and
    // answer false for what is not in the grid.
    bool ConvertRowColToIdxAddress(int32_t row, int32_t column, int32_t& indexAddress) const;
    bool ConvertIdxAddressToRowCol(int32_t indexAddress, int32_t& row, int32_t& column) const;

    // The position of the point (row, column) from the grid's origin corner.
    ODF_Vector2D GetPosition(int32_t row, int32_t column) const;
    // True when the points of the grid lie within (0, 0) to extent; well diameters are not counted.
    bool FitsIntoPlate(const ODF_Vector2D& extent) const;

    int32_t grid_idx = 1;
    int32_t grid_type = 1;
    // Columns, rows.
    ODF_Vector2I grid_num_points;
    ODF_Vector2D grid_offset;
    ODF_Vector2D grid_distance;
    // x is added to every second row, y to every second column.
    ODF_Vector2D grid_offsetshift_evenrc;
    bool isindexaddressed = false;
    int32_t rc_origin = 1;
    // First column, first row.
    ODF_Vector2I rc_start_idx{1, 1};
    int32_t idxaddress_origin = 1;
    int32_t idxaddress_start_idx = 1;
    // 1: consecutive index addresses run along a column; 0: along a row.
    int32_t idxaddress_runsfastincolumns = 0;
    // 1: every second line of the numbering runs backwards.
    int32_t idxaddress_meander = 0;
    bool idxaddress_global = false;
    double depth = 0.0;
    double volume = 0.0;
    ODF_Vector2D diameter;
    bool isrectangular = false;
    double wellbsf = 1.0;
    double grid_height = 0.0;
    bool issealed = false;
    bool pusherTouch = true;
    bool isFunnel = false;

private:
    // Column and row offsets of the numbering, mirrored from the row/column origin to the index-address
    // origin, and meandered.
    void MirrorToIdxOrigin(int64_t& ci, int64_t& ri) const;
    void Meander(int64_t& ci, int64_t& ri) const;
};
