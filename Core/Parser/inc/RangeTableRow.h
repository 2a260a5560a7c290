#pragma once

#include <cstdint>

// One row of a process's table of named ranges: the name, the base type (1 int, 2 float, 3 str,
// 4 instr) and the definition text ("0..250 STEP 0.1", "-1;1..32 STEP 1").
struct RangeTableRow
{
    const char* name;
    int32_t baseType;
    const char* definition;
};
