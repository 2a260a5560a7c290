#pragma once

#include "FC_ForbiddenReserved.h"

// A list entry naming a whole collection unit (of a unit that is not index-addressed).
class FC_ForbiddenReservedUnit : public FC_ForbiddenReserved
{
    TYPED_OBJECT(FC_ForbiddenReservedUnit)

public:
    FC_ForbiddenReservedUnit(int32_t listKind, int32_t tray, int32_t rack, int32_t unit);

protected:
    bool coversInUnit(const FractionCollectionUnit* unit, const FractionCollectionPosition& position) const override;
    std::string commandTail() const override;
    std::string readableTail() const override;
    int32_t ownSize() const override { return storedSize(UNIT); }
};
