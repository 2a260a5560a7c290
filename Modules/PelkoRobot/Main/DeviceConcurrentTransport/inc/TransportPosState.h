#pragma once

#include "ODF_LocationAddress.h"

#include <cstdint>
#include <string>

// A position of the transport as its clients see it: a functional position or a bed location, with the
// tool the arm shows there. A plain value; copies belong to the thread that holds them.
class TransportPosState
{
public:
    // The position states the clients name.
    enum : int32_t
    {
        UNKNOWN = -1,
        HOME = 0,
        LOCATION = 1,
        WASTE = 2,
        NEEDLE_WASH = 3,
        DRAW = 4,
        NEEDLE_MAINTENANCE = 10,
        FCVALVE_MAINTENANCE = 11,
        ROBOT_PARK = 12,
        HOME_ALIAS = 30,
        WASTE_ALIAS_FIRST = 31,
        WASTE_ALIAS_LAST = 33,
    };
    // The tools: none, the needle, the fraction-collector valve, the reflection-sensor beam.
    enum : int32_t
    {
        TOOL_NONE = 0,
        TOOL_NEEDLE = 1,
        TOOL_FCVALVE = 2,
        TOOL_BEAM = 3,
    };

    TransportPosState() = default;
    TransportPosState(int32_t posState, int32_t tool, const std::string& name, const ODF_LocationAddress& location)
        : PosState(posState), Tool(tool), Name(name), TRURC(location)
    {
    }

    // "PosState=<n>, Name='<name>', TRURC=(<address>), Tool=<n>".
    std::string toString() const;

    int32_t PosState = UNKNOWN;
    int32_t Tool = TOOL_NONE;
    std::string Name = "Unknown";
    ODF_LocationAddress TRURC;
};
