#pragma once

#include "FC_ForbiddenReserved.h"

// A list entry naming a range of index addresses, from its column to its last column, of a collection
// unit that is index-addressed or takes part in global index addressing.
class FC_ForbiddenReservedArea : public FC_ForbiddenReserved
{
    TYPED_OBJECT(FC_ForbiddenReservedArea)

public:
    // Corners given in either order are kept with the smaller column first.
    FC_ForbiddenReservedArea(int32_t listKind, int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column,
                             int32_t toRow, int32_t toCol);

protected:
    bool coversInUnit(const FractionCollectionUnit* unit, const FractionCollectionPosition& position) const override;
    bool appliesTo(bool indexAddressedUnit) const override { return indexAddressedUnit; }
    std::string commandTail() const override;
    std::string readableTail() const override;
    int32_t ownSize() const override { return storedSize(AREA); }
    bool writeValues(FC_PackCursor& cursor) const override;
    bool readValues(FC_PackCursor& cursor) override;

private:
    void setCorners(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column, int32_t secondRow,
                    int32_t secondColumn);
};
