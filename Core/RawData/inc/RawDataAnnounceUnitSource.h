#pragma once

#include <cstdint>
#include <string>

#include "Rational.h"

// Announces an equidistant source whose counts stand for a value in a unit, in one call: its
// constructor sends the named RawDataUnitInfo (kind 3) to the raw-data manager. Used on the thread of
// the process that makes it.
class RawDataAnnounceUnitSource
{
public:
    static constexpr uint16_t UNIT_INFO_KIND = 3;

    RawDataAnnounceUnitSource(int32_t managerPid, const std::string& name, const std::string& unit, uint16_t source,
                              Rational interval, Rational countsPerUnit, Rational timeBase, uint16_t dataType);
};
