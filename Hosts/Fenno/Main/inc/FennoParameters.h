#pragma once

#include <cstdint>

#include "ParameterDescription.h"

// The parameter descriptions of the column thermostat's processes: a set and a query syntax, and for
// a time-table parameter its "AT:" form; home values (set class 0x4) and system variables (0x8) are
// kept by category.
namespace FennoParameters
{
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr uint32_t TIME_TABLES = 0x10;

constexpr ParameterDescription make(uint32_t setClass, const char* set, int32_t setToken, const char* query,
                                    int32_t queryToken, const char* const* defaults, const char* timeTable = nullptr,
                                    int32_t timeTableToken = 0)
{
    using Description = ParameterDescription;
    return {Description::KIND_BASIC,
            setClass == HOME_VALUES ? Description::CATEGORY_HOME : Description::CATEGORY_SYSTEM,
            1,
            static_cast<uint8_t>(timeTable != nullptr ? 1 : 0),
            timeTable != nullptr ? 3u : 2u,
            {{Description::ROLE_SET, set, setClass, setToken},
             {Description::ROLE_QUERY, query, QUERY, queryToken},
             timeTable != nullptr ? Description::Row{Description::ROLE_TIME_TABLE, timeTable, TIME_TABLES, timeTableToken}
                                  : Description::Row{},
             {}},
            2,
            defaults};
}
}  // namespace FennoParameters
