#include "SidText.h"

#include <cstdio>

std::string sidText(uint32_t sid)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(sid));
    return text;
}

std::string codeText(uint8_t code)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(code));
    return text;
}
