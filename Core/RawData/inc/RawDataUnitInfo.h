#pragma once

#include <string>

#include "RawDataInfo.h"

// The description of a source whose raw counts stand for a value in a unit: counts per unit and the
// unit text travel behind the plain description. A value, like every description.
class RawDataUnitInfo : public RawDataInfo
{
public:
    RawDataUnitInfo(Rational countsPerUnit, const std::string& unit, Rational timeBase, uint16_t kind);

    // The plain form, then counts per unit (numerator, denominator) and the unit text with a zero byte.
    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void Print(std::ostream& out) const override;
    std::string GetUnitText() const override;

private:
    Rational countsPerUnit;
    std::string unit;
};
