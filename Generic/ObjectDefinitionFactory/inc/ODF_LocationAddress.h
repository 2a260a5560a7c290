#pragma once

#include <cstdint>
#include <string>

class ODFObject_PlateBase;
class ODF_PlateGrid;

// The position on one plate: a grid (unit) with row and column, or an index address that the plate
// definition maps onto its grids. A plain value, copied whole.
struct ODF_PlateAddress
{
    int32_t unit = 0;
    // Row and column: 0 when index-addressed.
    int32_t row = 0;
    int32_t column = 0;
    // 0 when row/column-addressed.
    int32_t indexAddress = 0;
    bool indexAddressed = false;

    // Every field 0, row/column addressing.
    void Clear() { *this = ODF_PlateAddress(); }
    // Row/column addressing.
    void Set(int32_t unit, int32_t row, int32_t column);
    // Index addressing: unit, row and column 0.
    void SetIndexAddress(int32_t indexAddress);
    // Row/column addressing with column last when row > 0; else index addressing with index address
    // last. The unit is kept either way.
    void SetRowColOrIndex(int32_t unit, int32_t row, int32_t last);
    // The unit, then row and column, or 0 and the index address when index-addressed.
    void Get(int32_t& unit, int32_t& row, int32_t& last) const;

    // An index-addressed left side compares index addresses only; a row/column-addressed one compares
    // unit, row and column. The other side's mode is not looked at.
    bool operator==(const ODF_PlateAddress& other) const;
    bool operator!=(const ODF_PlateAddress& other) const { return !(*this == other); }

    // "U=1,R=3,C=4", or "U=1,IA=17" when index-addressed.
    std::string ToString() const;

    // Checks and conversions against a grid or a plate. A conversion that fails leaves the address
    // unchanged; none changes the index-addressed flag unless it says so.
    bool IsValidIdxAddressIn(const ODF_PlateGrid& grid) const;
    bool IsValidIdxAddressIn(const ODFObject_PlateBase& plate) const;
    bool IsValidPositionIn(const ODF_PlateGrid& grid) const;
    bool IsValidPositionIn(const ODFObject_PlateBase& plate) const;
    bool ConvertIdxAddressToRowColIn(const ODF_PlateGrid& grid);
    bool ConvertIdxAddressToGRCIn(const ODFObject_PlateBase& plate);
    bool ConvertRowColToIdxAddressIn(const ODF_PlateGrid& grid);
    // On success the address becomes index-addressed.
    bool ConvertGRCToIdxAddressIn(const ODFObject_PlateBase& plate);
    // An index address gets its unit, row and column (and stays index-addressed); a row/column address
    // is taken as it is.
    bool Resolve(const ODFObject_PlateBase& plate);
    // Resolve, then a row/column address must name a position of the plate.
    bool IsValidIn(const ODFObject_PlateBase& plate);
    bool IsValidOrResolve(const ODFObject_PlateBase& plate);
    // Resolve; then a row/column address on an index-addressed grid becomes its index address.
    bool Normalize(const ODFObject_PlateBase& plate);
    // Row and column of the grid's first or last position (and the unit, when the plate has that grid).
    void SetFirstPositionIn(const ODF_PlateGrid& grid);
    void SetFirstPositionIn(const ODFObject_PlateBase& plate, int32_t gridIdx);
    void SetLastPositionIn(const ODF_PlateGrid& grid);
    bool SetLastPositionIn(const ODFObject_PlateBase& plate, int32_t gridIdx);
};

// One position on the module's bed: tray, rack in the tray and the position on the rack's plate, with a
// flag for a global index address (tray, rack, unit and row 0, only the last value given), which users
// resolve across all trays and racks. All zero is the empty address. A plain value, copied whole; each
// setter works the global flag out anew from the values it sets.
struct ODF_LocationAddress
{
    ODF_LocationAddress() = default;
    ODF_LocationAddress(int32_t tray, int32_t rack) : tray(tray), rack(rack) {}
    // Global when tray, rack, unit and row are 0 and the plate address is index-addressed with an index
    // address other than 0, as SetRowColOrIndex makes it.
    ODF_LocationAddress(int32_t tray, int32_t rack, const ODF_PlateAddress& plate);

    void Set(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column);
    void SetRowColOrIndex(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t last);
    void Clear() { *this = ODF_LocationAddress(); }
    // Tray, rack, unit, row and column all 0; the index address and the flags are not looked at.
    bool IsEmpty() const;
    void Get(int32_t& tray, int32_t& rack, int32_t& unit, int32_t& row, int32_t& last) const;
    // The address in decimal digits for event parameters: TTRRURRLLL after limiting each component from
    // above to tray 20, rack 99, unit 9, row 99 and last 999.
    int32_t ToPackedNumber() const;

    // Tray, rack and the plate addresses equal; the global flag is not compared.
    bool operator==(const ODF_LocationAddress& other) const;
    bool operator!=(const ODF_LocationAddress& other) const { return !(*this == other); }

    // "T=1,R=2,U=1,R=3,C=4".
    std::string ToString() const;

    int32_t tray = 0;
    int32_t rack = 0;
    ODF_PlateAddress plate;
    bool globalIndexAddress = false;
};
