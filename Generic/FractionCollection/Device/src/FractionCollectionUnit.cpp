/*
 * Models one unit as a grid of positions, created once in the constructor and owned from then on.
 * The positions lie row by row in one vector, and lookup computes its index from that order. The
 * stepping methods work on row and column numbers alone, which count from 1, so a caller steps
 * first and then looks up the position. Row-wise and column-wise travel share one routine that
 * sees an outer and an inner coordinate.
 */
#include "FractionCollectionUnit.h"

#include <cstdlib>

#include "Trace.h"

namespace
{
bool isEven(int32_t value)
{
    return value % 2 == 0;
}
}  // namespace

FractionCollectionUnit::FractionCollectionUnit(int32_t trayNumber, int32_t rackNumber, const std::string& unitName,
                                               const ODF_PlateGrid& unitGrid, int32_t usedAs)
    : tray(trayNumber), rack(rackNumber), name(unitName), grid(unitGrid)
{
    // The row loop must stay outside: findPosition() relies on this order.
    for (int32_t row = 1; row <= rows(); ++row)
        for (int32_t column = 1; column <= columns(); ++column)
            positions.push_back(
                std::make_unique<FractionCollectionPosition>(tray, rack, grid.grid_idx, row, column, usedAs));
}

FractionCollectionPosition* FractionCollectionUnit::findPosition(int32_t row, int32_t column) const
{
    // Row 0 means that column holds an index address instead, which the grid turns into a real row
    // and column before the range check.
    if (row == 0 && !grid.ConvertIdxAddressToRowCol(column, row, column))
        return nullptr;
    if (row < 1 || row > rows() || column < 1 || column > columns())
        return nullptr;
    // With 12 columns, row 2, column 3 lies at (2 - 1) * 12 + (3 - 1) = 14.
    return positions[static_cast<size_t>((row - 1) * columns() + (column - 1))].get();
}

int32_t FractionCollectionUnit::copyPosition(int32_t row, int32_t column, FractionCollectionPosition& out) const
{
    const FractionCollectionPosition* position = findPosition(row, column);
    if (position == nullptr)
        return NOT_IN_TABLE;
    // The caller gets a snapshot that does not follow later changes. When the position is missing,
    // out keeps its old content.
    out = *position;
    return DONE;
}

int32_t FractionCollectionUnit::copyFirstPosition(FractionCollectionPosition& out) const
{
    const FractionCollectionPosition* position = firstPosition();
    if (position == nullptr)
        return NOT_IN_TABLE;
    out = *position;
    return DONE;
}

FractionCollectionPosition* FractionCollectionUnit::firstPosition() const
{
    return positions.empty() ? nullptr : positions.front().get();
}

FractionCollectionPosition* FractionCollectionUnit::lastPosition() const
{
    return positions.empty() ? nullptr : positions.back().get();
}

bool FractionCollectionUnit::isUntouched() const
{
    // One filled position is enough for false; a unit without positions counts as untouched.
    for (const auto& position : positions)
        if (!position->isEmpty)
            return false;
    return true;
}

int32_t FractionCollectionUnit::indexToRowColumn(int32_t index, int32_t& row, int32_t& column) const
{
    // Returns 1 for success and 0 for failure, not the DONE and NOT_IN_TABLE codes of the copy
    // methods.
    return grid.ConvertIdxAddressToRowCol(index, row, column) ? 1 : 0;
}

int32_t FractionCollectionUnit::rowColumnToIndex(int32_t row, int32_t column, int32_t& index) const
{
    return grid.ConvertRowColToIdxAddress(row, column, index) ? 1 : 0;
}

// Moves one place along the inner coordinate and changes to the neighbouring line at its end.
// Serpentine travel reverses the inner direction on even lines.
int32_t FractionCollectionUnit::step(bool forwards, bool serpentine, int32_t& outer, int32_t outerCount,
                                     int32_t& inner, int32_t innerCount)
{
    const int32_t direction = forwards ? 1 : -1;
    const int32_t innerDirection = serpentine && isEven(outer) ? -direction : direction;
    const int32_t next = inner + innerDirection;
    if (next >= 1 && next <= innerCount)
    {
        inner = next;
        return DONE;
    }
    // A serpentine path changes line at the same end: with 12 columns, forwards from row 1, column
    // 12 leads to row 2, column 12, and then to column 11. Otherwise the new line begins at its
    // far end, here row 2, column 1.
    if (serpentine)
        inner = next < 1 ? 1 : innerCount;
    else
        inner = forwards ? 1 : innerCount;
    // The outer value is changed before the check, so after NO_FURTHER_POSITION it lies outside
    // the grid and must not be used as a position.
    outer += direction;
    return outer >= 1 && outer <= outerCount ? DONE : NO_FURTHER_POSITION;
}

int32_t FractionCollectionUnit::stepRowWise(bool forwards, bool serpentine, int32_t& row, int32_t& column) const
{
    return step(forwards, serpentine, row, rows(), column, columns());
}

int32_t FractionCollectionUnit::stepColumnWise(bool forwards, bool serpentine, int32_t& row, int32_t& column) const
{
    return step(forwards, serpentine, column, columns(), row, rows());
}

int32_t FractionCollectionUnit::startOfAdjacentLine(int32_t mode, int32_t& row, int32_t& column) const
{
    // Magnitudes 1 and 2 go by row, any other by column; 2 and 4 are serpentine. The sign gives
    // the direction, and 0 counts as backwards.
    const int32_t magnitude = std::abs(mode);
    const bool byRow = magnitude == 1 || magnitude == 2;
    const bool serpentine = magnitude == 2 || magnitude == 4;
    const bool forwards = mode > 0;
    const int32_t outer = byRow ? row : column;
    const int32_t outerCount = byRow ? rows() : columns();
    const int32_t innerCount = byRow ? columns() : rows();
    const int32_t newOuter = forwards ? outer + 1 : outer - 1;
    int32_t newInner = forwards ? 1 : innerCount;
    // The parity is that of the line being left. Mode 2 from row 1 with 12 columns enters row 2 at
    // column 12; mode -2 from row 3 enters row 2 at column 1, because an even row is walked
    // upwards when going backwards.
    if (serpentine)
        newInner = isEven(outer) == forwards ? 1 : innerCount;
    // Row and column are written only after this check, so unlike step() a failure leaves them
    // unchanged.
    if (newOuter < 1 || newOuter > outerCount || newInner < 1)
        return NO_FURTHER_POSITION;
    (byRow ? row : column) = newOuter;
    (byRow ? column : row) = newInner;
    return DONE;
}

std::string FractionCollectionUnit::toString() const
{
    std::string text = name + " --> tray #" + std::to_string(tray) + ", rack #" + std::to_string(rack) + ", unit #" +
                       std::to_string(grid.grid_idx) + ": rows " + std::to_string(rows()) + "  cols " +
                       std::to_string(columns()) + "  maxFillVolumeUnitDef " + TraceFormat("%.3f", grid.volume) +
                       "ul";
    if (grid.issealed)
        text += ", isSealed";
    if (grid.grid_type == 1)
        text += ", isWellPlate";
    return text + "\n";
}
