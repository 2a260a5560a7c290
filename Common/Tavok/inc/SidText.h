#pragma once

#include <cstdint>
#include <string>

// A socket id as trace lines write it: eight lower-case hexadecimal digits with leading zeros.
std::string sidText(uint32_t sid);
