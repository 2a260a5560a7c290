#include "FC_ForbiddenReservedPosition.h"

#include "FC_PackCursor.h"
#include "FractionCollectionPosition.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FC_ForbiddenReservedPosition, FC_ForbiddenReserved, SignalType::KIND_OTHER,
                    "FC_ForbiddenReservedPosition")

FC_ForbiddenReservedPosition::FC_ForbiddenReservedPosition(int32_t kind, int32_t tray, int32_t rack, int32_t unit,
                                                           int32_t row, int32_t column)
    : FC_ForbiddenReserved(kind, POSITION)
{
    from.SetRowColOrIndex(tray, rack, unit, row, column);
}

bool FC_ForbiddenReservedPosition::coversInUnit(const FractionCollectionUnit*,
                                                const FractionCollectionPosition& position) const
{
    return resolved.plate.row == position.location.plate.row && resolved.plate.column == position.location.plate.column;
}

std::string FC_ForbiddenReservedPosition::commandTail() const
{
    int32_t row = 0;
    int32_t last = 0;
    rowAndLast(row, last);
    return "," + std::to_string(row) + "," + std::to_string(last) + ",0,0";
}

std::string FC_ForbiddenReservedPosition::readableTail() const
{
    int32_t row = 0;
    int32_t last = 0;
    rowAndLast(row, last);
    return ", " + std::to_string(row) + ", " + std::to_string(last);
}

void FC_ForbiddenReservedPosition::rowAndLast(int32_t& row, int32_t& last) const
{
    int32_t tray = 0;
    int32_t rack = 0;
    int32_t unit = 0;
    from.Get(tray, rack, unit, row, last);
}

bool FC_ForbiddenReservedPosition::writeValues(FC_PackCursor& cursor) const
{
    int32_t row = 0;
    int32_t last = 0;
    rowAndLast(row, last);
    return FC_ForbiddenReserved::writeValues(cursor) && cursor.put16(row) && cursor.put16(last);
}

bool FC_ForbiddenReservedPosition::readValues(FC_PackCursor& cursor)
{
    int32_t values[5] = {};
    for (int32_t& value : values)
        if (!cursor.get16(value))
            return false;
    from.SetRowColOrIndex(values[0], values[1], values[2], values[3], values[4]);
    return true;
}
