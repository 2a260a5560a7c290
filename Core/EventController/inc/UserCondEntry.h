#pragma once

#include <cstdint>
#include <string>

// One entry of a named condition set: a condition (0: an empty place, never active), the bit it sets in
// the set's summary word (modulo 32) and its name.
struct UserCondEntry
{
    uint32_t condition = 0;
    int32_t summaryBit = 0;
    std::string name;
};
