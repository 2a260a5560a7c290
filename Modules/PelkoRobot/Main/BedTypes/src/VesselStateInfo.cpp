#include "VesselStateInfo.h"

#include "DefaultFloatText.h"

#include <charconv>
#include <cstdint>

std::string VesselStateInfo::toString() const
{
    // The grid type prints as an unsigned 32-bit number, as a hex stream shows an int.
    char hex[16];
    const std::to_chars_result written =
        std::to_chars(hex, hex + sizeof hex, static_cast<uint32_t>(grid.grid_type), 16);
    return location.ToString() + ",UN='" + name + "'," + content.toString() + ",GT=" + std::string(hex, written.ptr);
}

std::string VesselStateInfo::toStringLong() const
{
    return toString() + ",VM=" + DefaultFloatText(grid.volume) + ",DI=" + DefaultFloatText(grid.diameter.x) +
           ",BD=" + DefaultFloatText(grid.depth) + ",AC=" + content.position.ToString();
}
