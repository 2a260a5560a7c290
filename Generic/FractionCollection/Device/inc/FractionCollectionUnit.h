#pragma once

#include <cstdint>
#include <vector>
#include <memory>
#include <string>

#include "FractionCollectionPosition.h"
#include "ODF_PlateGrid.h"

// One collection unit of a rack: its grid (whose index is the unit number) and one position for every
// row and column, kept row by row with the columns ascending. Owned by its rack.
class FractionCollectionUnit
{
public:
    static constexpr int32_t DONE = 0;
    static constexpr int32_t NO_FURTHER_POSITION = 5;
    static constexpr int32_t NOT_IN_TABLE = 9;

    FractionCollectionUnit(int32_t tray, int32_t rack, const std::string& name, const ODF_PlateGrid& grid,
                           int32_t usedAs);

    // A row of 0 takes the column as an index address of the grid.
    FractionCollectionPosition* findPosition(int32_t row, int32_t column) const;
    // 0, or 9 when absent (out unchanged).
    int32_t copyPosition(int32_t row, int32_t column, FractionCollectionPosition& out) const;
    int32_t copyFirstPosition(FractionCollectionPosition& out) const;
    FractionCollectionPosition* firstPosition() const;
    FractionCollectionPosition* lastPosition() const;
    double maxFillVolume() const { return grid.volume; }
    bool isUntouched() const;
    // 1 on success, 0 for what the grid does not have.
    int32_t indexToRowColumn(int32_t index, int32_t& row, int32_t& column) const;
    int32_t rowColumnToIndex(int32_t row, int32_t column, int32_t& index) const;

    // One step of a collection scheme inside the unit, along the rows or along the columns: 0, or 5 when
    // the unit is finished.
    int32_t stepRowWise(bool forwards, bool serpentine, int32_t& row, int32_t& column) const;
    int32_t stepColumnWise(bool forwards, bool serpentine, int32_t& row, int32_t& column) const;
    // The first position of the neighbouring line of scheme mode: 0, or 5 (nothing written) outside the
    // unit.
    int32_t startOfAdjacentLine(int32_t mode, int32_t& row, int32_t& column) const;

    int32_t rows() const { return grid.grid_num_points.y; }
    int32_t columns() const { return grid.grid_num_points.x; }
    std::string toString() const;

    template <typename Visit>
    void forEachPosition(Visit visit) const
    {
        for (const auto& position : positions)
            visit(*position);
    }

    const int32_t tray;
    const int32_t rack;
    const std::string name;
    const ODF_PlateGrid grid;

private:
    static int32_t step(bool forwards, bool serpentine, int32_t& outer, int32_t outerCount, int32_t& inner,
                        int32_t innerCount);

    // Row by row, the columns ascending: every cell of the grid.
    std::vector<std::unique_ptr<FractionCollectionPosition>> positions;
};
