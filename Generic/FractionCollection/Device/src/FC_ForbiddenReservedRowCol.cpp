#include "FC_ForbiddenReservedRowCol.h"

#include "FC_PackCursor.h"
#include "FractionCollectionPosition.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FC_ForbiddenReservedRowCol, FC_ForbiddenReserved, SignalType::KIND_OTHER,
                    "FC_ForbiddenReservedRowCol")

FC_ForbiddenReservedRowCol::FC_ForbiddenReservedRowCol(int32_t kind, int32_t type, int32_t tray, int32_t rack,
                                                       int32_t unit, int32_t row, int32_t column)
    : FC_ForbiddenReserved(kind, type)
{
    from.Set(tray, rack, unit, row, column);
}

bool FC_ForbiddenReservedRowCol::coversInUnit(const FractionCollectionUnit*,
                                              const FractionCollectionPosition& position) const
{
    const ODF_PlateAddress& at = position.location.plate;
    return (from.plate.row != 0 && from.plate.row == at.row) || (from.plate.column != 0 && from.plate.column == at.column);
}

std::string FC_ForbiddenReservedRowCol::commandTail() const
{
    return "," + std::to_string(from.plate.row) + "," + std::to_string(from.plate.column) + ",0,0";
}

bool FC_ForbiddenReservedRowCol::writeValues(FC_PackCursor& cursor) const
{
    return cursor.putByte(static_cast<uint8_t>(from.plate.column == 0 ? ROW : COLUMN)) && cursor.put16(from.tray) &&
           cursor.put16(from.rack) && cursor.put16(from.plate.unit) && cursor.put16(from.plate.row) &&
           cursor.put16(from.plate.column);
}

bool FC_ForbiddenReservedRowCol::readValues(FC_PackCursor& cursor)
{
    int32_t values[5] = {};
    for (int32_t& value : values)
        if (!cursor.get16(value))
            return false;
    from.Set(values[0], values[1], values[2], values[3], values[4]);
    return true;
}
