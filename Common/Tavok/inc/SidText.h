#pragma once

#include <cstdint>
#include <string>

// A socket id as trace lines write it: eight lower-case hexadecimal digits with leading zeros.
std::string sidText(uint32_t sid);

// A command code as trace lines write it: two lower-case hexadecimal digits.
std::string codeText(uint8_t code);
