#pragma once

#include <cstdint>
#include <string>

// One text entry of a buffer with the time stamp of its sending: calendar seconds and the sub-second
// reading count (0 to 999).
struct DiagEntry
{
    std::string text;
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;
};
