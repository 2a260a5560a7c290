#pragma once

#include <cstdint>

class ParsedCommand;

// Lets code below the command parser register instrument commands with it. The parser lives in a
// higher layer and installs the function that enters a table of rows; until then a registration
// reaches no parser and is refused. Any thread may call it.
class CommandRegistrar
{
public:
    // Executes a command inside the parser.
    using Handler = void (*)(ParsedCommand& command);

    // One row of a command table: the syntax text, the token the command is delivered with, the name
    // of the process that executes it ("NULL" when the handler does), the handler or null, and the bit
    // set of its occupancy classes.
    struct Row
    {
        const char* syntax;
        int32_t token;
        const char* ownerProcessName;
        Handler handler;
        uint32_t occupyClassMask;
    };

    // Enters rowCount rows of a table for the calling process; false when no parser serves the caller.
    using Function = bool (*)(uint32_t rowCount, const Row* rows);

    // The occupancy class of debug commands.
    static constexpr uint32_t NON_OFFICIALS = 0x400;

    // Installs the parser's function (null: none).
    static void Install(Function function);
    // Hands the table to the installed function; false when none is installed or it refuses.
    static bool RegisterSyntaxList(uint32_t rowCount, const Row* rows);
};
