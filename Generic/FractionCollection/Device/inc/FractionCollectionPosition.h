#pragma once

#include <cstdint>
#include <string>

#include "ODF_LocationAddress.h"

class TraceScope;

// One collection position: where it is on the bed, how much liquid it holds (µl) and what it is used
// for. Held by value as a copy and owned by its unit in the position table. Only NORMAL_POS and
// RECOVERY_POS positions take a fill volume.
class FractionCollectionPosition
{
public:
    static constexpr int32_t INVALID_POS = 0;
    static constexpr int32_t NORMAL_POS = 1;
    static constexpr int32_t RECOVERY_POS = 2;
    static constexpr int32_t HOME_POS = 11;
    static constexpr int32_t WASTE_POS = 12;
    static constexpr int32_t RINSE_POS = 13;
    static constexpr int32_t DELAY_SENSOR_POS = 14;
    static constexpr int32_t FCVALVE_MAINTENANCE_POS = 15;
    static constexpr int32_t PARK_POS = 16;
    static constexpr int32_t LAST_SPECIAL_POS = 17;

    // The trace scope "FractionCollectionPosition" of the positions and their table, shared by their
    // source files (a scope name stands for one scope only).
    static TraceScope& traceScope();

    FractionCollectionPosition() = default;
    // A row/column location, fill volume 0.0, empty.
    FractionCollectionPosition(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column, int32_t usedAs);

    // Always 0; a position of another use keeps 0.0 and stays empty.
    int32_t setCurrentFillVolume(double volume);
    int32_t addToCurrentFillVolume(double volume);
    // 0, or 9 for a position of another use than NORMAL_POS and RECOVERY_POS.
    int32_t zeroVolume();
    void reset();
    // Tray, rack, unit and then row and column together, each only when the one before is present; a row
    // of 0 makes the column an index address. Answers the composite number of the values present
    // (tray × 100000000 + rack × 1000000 + unit × 10000 + row × 100 + column), limited to 32 bits.
    int32_t setFromValues(const int32_t* values, int32_t count);
    bool isSameUnit(const FractionCollectionPosition& other) const;
    bool isNeighbour(const FractionCollectionPosition& other) const;
    bool collectsLiquid() const { return usedAs == NORMAL_POS || usedAs == RECOVERY_POS; }

    // "NORMAL_POS" and the others; "INVALID_POS" for 0 and "USE_UNKNOWN" for what is no use.
    static std::string useName(int32_t usedAs);
    // The location, the fill volume and the use; "INVALID_POS" alone for a position of no use.
    std::string toString() const;

    ODF_LocationAddress location;
    double currentFillVolume = 0.0;
    bool isEmpty = true;
    int32_t usedAs = INVALID_POS;
};
