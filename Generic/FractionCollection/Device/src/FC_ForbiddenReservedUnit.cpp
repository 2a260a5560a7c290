#include "FC_ForbiddenReservedUnit.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FC_ForbiddenReservedUnit, FC_ForbiddenReserved, SignalType::KIND_OTHER, "FC_ForbiddenReservedUnit")

FC_ForbiddenReservedUnit::FC_ForbiddenReservedUnit(int32_t kind, int32_t tray, int32_t rack, int32_t unit)
    : FC_ForbiddenReserved(kind, UNIT)
{
    from.Set(tray, rack, unit, 0, 0);
}

bool FC_ForbiddenReservedUnit::coversInUnit(const FractionCollectionUnit*, const FractionCollectionPosition&) const
{
    return true;
}

std::string FC_ForbiddenReservedUnit::commandTail() const
{
    return ",0,0,0,0";
}

std::string FC_ForbiddenReservedUnit::readableTail() const
{
    return {};
}
