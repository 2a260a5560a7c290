#include "FC_ForbiddenReservedArea.h"

#include <utility>

#include "FC_PackCursor.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionUnit.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FC_ForbiddenReservedArea, FC_ForbiddenReserved, SignalType::KIND_OTHER, "FC_ForbiddenReservedArea")

FC_ForbiddenReservedArea::FC_ForbiddenReservedArea(int32_t kind, int32_t tray, int32_t rack, int32_t unit,
                                                   int32_t row, int32_t column, int32_t secondRow,
                                                   int32_t secondColumn)
    : FC_ForbiddenReserved(kind, AREA)
{
    setCorners(tray, rack, unit, row, column, secondRow, secondColumn);
}

void FC_ForbiddenReservedArea::setCorners(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column,
                                          int32_t secondRow, int32_t secondColumn)
{
    if (secondColumn < column)
    {
        std::swap(row, secondRow);
        std::swap(column, secondColumn);
    }
    from.Set(tray, rack, unit, row, column);
    toRow = secondRow;
    toCol = secondColumn;
}

bool FC_ForbiddenReservedArea::coversInUnit(const FractionCollectionUnit* unit,
                                            const FractionCollectionPosition& position) const
{
    // The range is one of index addresses: the position's own index address in its unit is compared.
    int32_t index = 0;
    if (unit == nullptr ||
        unit->rowColumnToIndex(position.location.plate.row, position.location.plate.column, index) != 1)
        return false;
    return from.plate.column <= index && index <= toCol;
}

std::string FC_ForbiddenReservedArea::commandTail() const
{
    return "," + std::to_string(from.plate.row) + "," + std::to_string(from.plate.column) + "," +
           std::to_string(toRow) + "," + std::to_string(toCol);
}

std::string FC_ForbiddenReservedArea::readableTail() const
{
    return ", " + std::to_string(from.plate.row) + ", " + std::to_string(from.plate.column) + ", " +
           std::to_string(toRow) + ", " + std::to_string(toCol);
}

bool FC_ForbiddenReservedArea::writeValues(FC_PackCursor& cursor) const
{
    return FC_ForbiddenReserved::writeValues(cursor) && cursor.put16(from.plate.row) &&
           cursor.put16(from.plate.column) && cursor.put16(toRow) && cursor.put16(toCol);
}

bool FC_ForbiddenReservedArea::readValues(FC_PackCursor& cursor)
{
    int32_t values[7] = {};
    for (int32_t& value : values)
        if (!cursor.get16(value))
            return false;
    setCorners(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    return true;
}
