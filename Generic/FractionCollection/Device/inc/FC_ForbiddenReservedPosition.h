#pragma once

#include "FC_ForbiddenReserved.h"

// A list entry naming one position: by row and column, by an index address of its unit (row 0) or by a
// global index (tray, rack, unit and row 0).
class FC_ForbiddenReservedPosition : public FC_ForbiddenReserved
{
    TYPED_OBJECT(FC_ForbiddenReservedPosition)

public:
    FC_ForbiddenReservedPosition(int32_t listKind, int32_t tray, int32_t rack, int32_t unit, int32_t row,
                                 int32_t column);

protected:
    bool coversInUnit(const FractionCollectionUnit* unit, const FractionCollectionPosition& position) const override;
    bool appliesTo(bool) const override { return true; }
    std::string commandTail() const override;
    std::string readableTail() const override;
    int32_t ownSize() const override { return storedSize(POSITION); }
    bool writeValues(FC_PackCursor& cursor) const override;
    bool readValues(FC_PackCursor& cursor) override;

private:
    // The row and column, or 0 and the index address for an index or global address.
    void rowAndLast(int32_t& row, int32_t& last) const;
};
