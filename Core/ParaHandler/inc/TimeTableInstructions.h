#pragma once

#include <cstddef>
#include <cstdint>

// The instructions that are no parameters but may stand in the time table: their syntaxes and the
// tokens under which their owners register them. Constant.
struct TimeTableInstruction
{
    const char* syntax;
    int32_t token;
};

struct TimeTableInstructionRows
{
    const TimeTableInstruction* rows;
    size_t count;

    const TimeTableInstruction* begin() const { return rows; }
    const TimeTableInstruction* end() const { return rows + count; }
};

TimeTableInstructionRows timeTableInstructions();
