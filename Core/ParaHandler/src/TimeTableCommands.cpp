#include "TimeTableCommands.h"

#include "TimeTableInstructions.h"
#include "Trace.h"

namespace
{
TraceScope commandsScope("TimeTableCommands");
}  // namespace

int TimeTableCommands::registerAll()
{
    int added = 0;
    for (const TimeTableInstruction& row : timeTableInstructions())
    {
        const bool isNew = tokens.insert(static_cast<uint32_t>(row.token)).second;
        added += isNew ? 1 : 0;
        TRACE_PRINTF(commandsScope, 1, "TTBL-CMD: %s '%s', tok=%d", isNew ? "register" : "already known", row.syntax,
                     static_cast<int>(row.token));
    }
    return added;
}

bool TimeTableCommands::isValid(uint32_t token) const
{
    const bool valid = tokens.count(token) != 0;
    TRACE_PRINTF(commandsScope, 1, "TTCMD: token '%u' is%svalid", token, valid ? " " : "n't ");
    return valid;
}
