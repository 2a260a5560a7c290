#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ODF_LocationAddress.h"
#include "TypedObject.h"

class FC_PackCursor;
class FractionCollectionPosition;
class FractionCollectionPositions;
class FractionCollectionUnit;

// One entry of a reserved or forbidden list: a unit, an index range, a row, a column or a single
// position, which covers the positions it names. Kept in its list; stored in the list's non-volatile
// area by pack.
class FC_ForbiddenReserved : public TypedObject
{
    TYPED_OBJECT(FC_ForbiddenReserved)

public:
    static constexpr int32_t RESERVED = 1;
    static constexpr int32_t FORBIDDEN = 2;
    static constexpr int32_t UNIT = 1;
    static constexpr int32_t AREA = 2;
    static constexpr int32_t ROW = 3;
    static constexpr int32_t COLUMN = 4;
    static constexpr int32_t POSITION = 5;
    // pack's modes: report the size, read from the cursor, write at the cursor.
    static constexpr int32_t PACK_SIZE = 0;
    static constexpr int32_t PACK_READ = 1;
    static constexpr int32_t PACK_WRITE = 2;

    ~FC_ForbiddenReserved() override;

    // An entry of that type with its from location (and, for an area, its last column); none for a type
    // outside 1..5.
    static std::unique_ptr<FC_ForbiddenReserved> make(int32_t listKind, int32_t addressType, int32_t tray,
                                                      int32_t rack, int32_t unit, int32_t row, int32_t column,
                                                      int32_t toRow, int32_t toCol);
    // The stored size of an entry of that type; 0 outside 1..5.
    static int32_t storedSize(int32_t addressType);

    // Whether the entry covers the position (an installed position in row/column form).
    bool covers(const FractionCollectionPositions& table, const FractionCollectionPosition& position);
    // The ADD instruction that rebuilds the entry in list listNumber.
    std::string commandText(int32_t listNumber) const;
    // "Reserved Unit: 1, 2, 3" and the others.
    std::string readableText() const;
    // PACK_SIZE adds the entry's size to size; PACK_WRITE writes the type byte and the values; PACK_READ
    // reads the values after the type byte. False when the area ended first.
    bool pack(int32_t mode, FC_PackCursor& cursor, int32_t& size);

    int32_t getListKind() const { return listKind; }
    int32_t getAddressType() const { return addressType; }
    const ODF_LocationAddress& getFrom() const { return from; }

protected:
    FC_ForbiddenReserved(int32_t listKind, int32_t addressType);

    // The class's own test, after the unit, the address type and the use have been checked.
    virtual bool coversInUnit(const FractionCollectionUnit* unit, const FractionCollectionPosition& position) const = 0;
    // Whether an entry of this class applies in a unit that is index-addressed (or not).
    virtual bool appliesTo(bool indexAddressedUnit) const { return !indexAddressedUnit; }
    // The values after tray, rack and unit in the command text, and in the readable text.
    virtual std::string commandTail() const = 0;
    virtual std::string readableTail() const;
    virtual int32_t ownSize() const = 0;
    virtual bool writeValues(FC_PackCursor& cursor) const;
    virtual bool readValues(FC_PackCursor& cursor);

    int32_t listKind;
    int32_t addressType;
    ODF_LocationAddress from;
    ODF_LocationAddress resolved;
    int32_t toRow = 0;
    int32_t toCol = 0;
};
