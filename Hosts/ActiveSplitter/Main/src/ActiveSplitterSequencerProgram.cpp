#include "ActiveSplitterSequencerProgram.h"

#include "HostedSlaveRunProgram.h"
#include "SequencerProgramParts.h"

#include <vector>

namespace
{
// The built-in lists of the module, one instruction line each, in the order they are sent.
const char* const OPEN_RUN_LIST[] = {
    "COSY:NEW  -2",
};

const char* const RUN_ONLY_LIST[] = {
    "COSY:NEW  -1",
    "COSY:ISEQ -1,'RUN'",
};
}  // namespace

std::span<const char* const> activeSplitterSequencerProgram()
{
    static const std::vector<const char*> program =
        joinedProgram({OPEN_RUN_LIST, runListStart(), runListPhasesAndRun(), RUN_ONLY_LIST});
    return program;
}
