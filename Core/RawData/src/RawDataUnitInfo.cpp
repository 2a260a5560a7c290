/*
 * Source description that adds a unit text and a counts-per-unit scale to the base fields, both
 * when serialized and when printed.
 */
#include "RawDataUnitInfo.h"

#include <ostream>

#include "SerializeBase.h"

RawDataUnitInfo::RawDataUnitInfo(Rational countsPerUnit, const std::string& unit, Rational timeBase, uint16_t kind)
    : RawDataInfo(kind, timeBase), countsPerUnit(countsPerUnit), unit(unit)
{
}

void RawDataUnitInfo::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataInfo::Serialize(mode, cursor, remaining);
    countsPerUnit.SerializeData(mode, cursor, remaining);
    // A read begins with an empty text, so nothing of the old unit can remain in it.
    if (mode == SerializeBase::MODE_READ)
        unit.clear();
    SerializeBase::serializeString(unit, mode, cursor, remaining);
}

void RawDataUnitInfo::Print(std::ostream& out) const
{
    RawDataInfo::Print(out);
    out << ", unit: " << unit << ", counts per unit: ";
    countsPerUnit.Print(out);
}

std::string RawDataUnitInfo::GetUnitText() const { return unit; }
