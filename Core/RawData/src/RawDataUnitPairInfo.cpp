/*
 * Source description for two units. The constructor joins them once for GetUnitText: mV and s give
 * mV|s, while Print shows mV(s).
 */
#include "RawDataUnitPairInfo.h"

#include <ostream>

RawDataUnitPairInfo::RawDataUnitPairInfo(const std::string& firstUnit, const std::string& secondUnit, Rational timeBase)
    : RawDataInfo(0, timeBase), firstUnit(firstUnit), secondUnit(secondUnit), combinedUnit(firstUnit + "|" + secondUnit)
{
}

void RawDataUnitPairInfo::Print(std::ostream& out) const
{
    RawDataInfo::Print(out);
    out << ", units: " << firstUnit << "(" << secondUnit << ")";
}

std::string RawDataUnitPairInfo::GetUnitText() const { return combinedUnit; }
