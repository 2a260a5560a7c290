#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Whether a whole unit (head and data) is a flow-control frame of the module that grants the
// controller at least one trigger on the socket: entries of socket number (two bytes) and count.
// A controller may send on a socket only as many units as the module granted there; the module drops
// any further unit, so a controller waits for this frame before its next unit on the socket.
inline bool GrantsTrigger(const std::string& unit, uint16_t socket)
{
    constexpr size_t HEAD = 4;
    constexpr size_t ENTRY = 3;
    if (unit.size() < HEAD || unit.compare(2, 2, std::string("\xFF\xFF", 2)) != 0)
        return false;
    for (size_t at = HEAD; at + ENTRY <= unit.size(); at += ENTRY)
    {
        const auto number =
            static_cast<uint16_t>(static_cast<uint8_t>(unit[at]) << 8 | static_cast<uint8_t>(unit[at + 1]));
        if (number == socket && unit[at + 2] != 0)
            return true;
    }
    return false;
}
