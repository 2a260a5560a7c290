#pragma once

#include <string>

#include "RawDataInfo.h"

// The description of a source whose values carry two units (kind 0): both texts are kept as given and
// shown together as "first|second". It serializes as a plain description. A value.
class RawDataUnitPairInfo : public RawDataInfo
{
public:
    RawDataUnitPairInfo(const std::string& firstUnit, const std::string& secondUnit, Rational timeBase);

    void Print(std::ostream& out) const override;
    std::string GetUnitText() const override;

private:
    std::string firstUnit;
    std::string secondUnit;
    std::string combinedUnit;
};
