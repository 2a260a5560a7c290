#pragma once

#include <cstdint>
#include <ios>
#include <ostream>

// Streams a pid as hexadecimal digits (without prefix) and leaves the stream's number base alone.
struct HexPid
{
    int32_t pid;
};

inline std::ostream& operator<<(std::ostream& stream, HexPid value)
{
    const std::ios_base::fmtflags flags = stream.flags();
    stream << std::hex << static_cast<uint32_t>(value.pid);
    stream.flags(flags);
    return stream;
}
