#pragma once

#include "FC_ForbiddenReserved.h"

// A list entry naming one row (column 0) or one column (row 0) of a collection unit that is not
// index-addressed.
class FC_ForbiddenReservedRowCol : public FC_ForbiddenReserved
{
    TYPED_OBJECT(FC_ForbiddenReservedRowCol)

public:
    // addressType ROW or COLUMN.
    FC_ForbiddenReservedRowCol(int32_t listKind, int32_t addressType, int32_t tray, int32_t rack, int32_t unit,
                               int32_t row, int32_t column);

protected:
    bool coversInUnit(const FractionCollectionUnit* unit, const FractionCollectionPosition& position) const override;
    std::string commandTail() const override;
    int32_t ownSize() const override { return storedSize(ROW); }
    // The type byte is ROW for column 0, else COLUMN.
    bool writeValues(FC_PackCursor& cursor) const override;
    bool readValues(FC_PackCursor& cursor) override;
};
