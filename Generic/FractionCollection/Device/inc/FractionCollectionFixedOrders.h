#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fixed fill orders of the two special tray types (a tray of 215 positions: unit 1 of 17 rows × 12
// columns and unit 2 of 1 row × 11 columns; a tray of 60 positions: two units of 5 rows × 6 columns),
// one per scheme 1 to 4, all on tray 1, rack 1. A tray is of a special type when its unit type name holds
// one of the type's part numbers. Built once, then only read, on the thread of its device's process.
class FractionCollectionFixedOrders
{
public:
    static constexpr int32_t LARGE_TRAY = 215;
    static constexpr int32_t SMALL_TRAY = 60;
    // The part numbers of the two tray types.
    static constexpr const char* LARGE_TRAY_PART_NUMBERS[] = {"PFT-2150-01", "PFT-2150-02"};
    static constexpr const char* SMALL_TRAY_PART_NUMBERS[] = {"PFT-0600-01", "PFT-0600-02"};

    struct Cell
    {
        int32_t tray;
        int32_t rack;
        int32_t unit;
        int32_t row;
        int32_t column;
        bool operator==(const Cell& other) const = default;
    };

    FractionCollectionFixedOrders();

    // LARGE_TRAY or SMALL_TRAY for a unit type name that holds one of its part numbers, else 0.
    static int32_t trayTypeOf(const std::string& unitTypeName);
    // The order of |scheme| 1 to 4 of a tray type; none for other values.
    const std::vector<Cell>* order(int32_t trayType, int32_t scheme) const;
    // The cell after from in the order: true when from is in it and not its last cell.
    static bool next(const std::vector<Cell>& order, const Cell& from, Cell& following);

private:
    std::vector<Cell> large[4];
    std::vector<Cell> small[4];
};
