#include "FC_ForbiddenReserved.h"

#include "FC_ForbiddenReservedArea.h"
#include "FC_ForbiddenReservedPosition.h"
#include "FC_ForbiddenReservedRowCol.h"
#include "FC_ForbiddenReservedUnit.h"
#include "FC_PackCursor.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionPositions.h"
#include "FractionCollectionUnit.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FC_ForbiddenReserved, TypedObject, SignalType::KIND_OTHER, "FC_ForbiddenReserved")

namespace
{
constexpr int32_t TYPE_BYTE_SIZE = 1;
constexpr int32_t VALUE_SIZE = 2;
}  // namespace

FC_ForbiddenReserved::FC_ForbiddenReserved(int32_t kind, int32_t type) : listKind(kind), addressType(type) {}

FC_ForbiddenReserved::~FC_ForbiddenReserved() = default;

std::unique_ptr<FC_ForbiddenReserved> FC_ForbiddenReserved::make(int32_t listKind, int32_t addressType, int32_t tray,
                                                                 int32_t rack, int32_t unit, int32_t row,
                                                                 int32_t column, int32_t toRow, int32_t toCol)
{
    switch (addressType)
    {
    case UNIT: return std::make_unique<FC_ForbiddenReservedUnit>(listKind, tray, rack, unit);
    case AREA: return std::make_unique<FC_ForbiddenReservedArea>(listKind, tray, rack, unit, row, column, toRow, toCol);
    case ROW:
    case COLUMN:
        return std::make_unique<FC_ForbiddenReservedRowCol>(listKind, addressType, tray, rack, unit, row, column);
    case POSITION: return std::make_unique<FC_ForbiddenReservedPosition>(listKind, tray, rack, unit, row, column);
    default: return nullptr;
    }
}

int32_t FC_ForbiddenReserved::storedSize(int32_t addressType)
{
    switch (addressType)
    {
    case UNIT: return TYPE_BYTE_SIZE + 3 * VALUE_SIZE;
    case AREA: return TYPE_BYTE_SIZE + 7 * VALUE_SIZE;
    case ROW:
    case COLUMN:
    case POSITION: return TYPE_BYTE_SIZE + 5 * VALUE_SIZE;
    default: return 0;
    }
}

bool FC_ForbiddenReserved::covers(const FractionCollectionPositions& table, const FractionCollectionPosition& position)
{
    const ODF_LocationAddress& at = position.location;
    const FractionCollectionUnit* unit =
        table.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
    const bool indexAddressedUnit =
        unit != nullptr && (unit->grid.isindexaddressed || unit->grid.idxaddress_global);
    if (!appliesTo(indexAddressedUnit))
        return false;
    ODF_LocationAddress target = from;
    if (addressType == POSITION)
    {
        FractionCollectionPosition copy;
        copy.location = from;
        if (!table.resolveLocation("ForbResvPosList", copy, true))
            return false;
        target = copy.location;
    }
    resolved.Set(target.tray, target.rack, target.plate.unit, target.plate.row, target.plate.column);
    if (resolved.tray != at.tray || resolved.rack != at.rack || resolved.plate.unit != at.plate.unit)
        return false;
    if (listKind == RESERVED && position.usedAs == FractionCollectionPosition::RECOVERY_POS)
        return false;
    return coversInUnit(unit, position);
}

std::string FC_ForbiddenReserved::commandText(int32_t listNumber) const
{
    return std::string(listKind == RESERVED ? "FRACCOL:RESERVED:ADD " : "FRACCOL:FORBIDDEN:ADD ") +
           std::to_string(listNumber) + "," + std::to_string(addressType) + "," + std::to_string(from.tray) + "," +
           std::to_string(from.rack) + "," + std::to_string(from.plate.unit) + commandTail();
}

std::string FC_ForbiddenReserved::readableText() const
{
    static const char* const names[] = {"Unit: ", "Area: ", "Row:  ", "Col:  ", "Pos:  "};
    return std::string(listKind == RESERVED ? "Reserved " : "Forbidden ") + names[addressType - UNIT] +
           std::to_string(from.tray) + ", " + std::to_string(from.rack) + ", " + std::to_string(from.plate.unit) +
           readableTail();
}

std::string FC_ForbiddenReserved::readableTail() const
{
    return ", " + std::to_string(from.plate.row) + ", " + std::to_string(from.plate.column);
}

bool FC_ForbiddenReserved::pack(int32_t mode, FC_PackCursor& cursor, int32_t& size)
{
    switch (mode)
    {
    case PACK_SIZE: size += ownSize(); return true;
    case PACK_WRITE: return writeValues(cursor);
    case PACK_READ: return readValues(cursor);
    default: return false;
    }
}

bool FC_ForbiddenReserved::writeValues(FC_PackCursor& cursor) const
{
    return cursor.putByte(static_cast<uint8_t>(addressType)) && cursor.put16(from.tray) &&
           cursor.put16(from.rack) && cursor.put16(from.plate.unit);
}

bool FC_ForbiddenReserved::readValues(FC_PackCursor& cursor)
{
    int32_t tray = 0;
    int32_t rack = 0;
    int32_t unit = 0;
    if (!cursor.get16(tray) || !cursor.get16(rack) || !cursor.get16(unit))
        return false;
    from.Set(tray, rack, unit, 0, 0);
    return true;
}
