#include "FractionBoxSequencerProgram.h"

#include "HostedSlaveRunProgram.h"
#include "SequencerProgramParts.h"

#include <vector>

namespace
{
const char* const OPEN_RUN_LIST[] = {
    "COSY:NEW  -2",
};

const char* const RUN_LISTS_AFTER_START[] = {
    "COSY:DEC  -2, 107, 107",
    "COSY:DEC  -2, 108, 108",
    "COSY:DEC  -2, 102, 102",
    "COSY:SYNC -2, 102",
    "COSY:DEC  -2, 103, 103",
    "COSY:CLR  -2, 80001",
    "COSY:RUN  -2, -6, 80001",
    "COSY:SYNC -2, 80001",
    "COSY:DEC  -2, 104, 104",
    "COSY:SYNC -2, 103",
    "COSY:SYNC -2, 104",
    "COSY:ISEQ -2,'WRMR -1'",
    "COSY:DEC  -2, 105, 105",
    "COSY:SYNC -2, 105",
    "COSY:DEC  -2, 106, 106",
    "COSY:SYNC -2, 106",
    "COSY:SYNC -2, 107",
    "COSY:SYNC -2, 108",
    "COSY:ISEQ -2,'REMO:STRT'",
    "COSY:IPAR -2,'RUN',80000",
    "COSY:SYNC -2,303,80000",
    "COSY:ISEQ -2,'STPR'",
    "COSY:ISEQ -2,'REMO:STCO'",
    "COSY:ISEQ -2,'RPST'",
    "COSY:CLR  -2, 80003",
    "COSY:RUN  -2, -7, 80003",
    "COSY:SYNC -2, 80003",
    "COSY:NEW  -1",
    "COSY:ISEQ -1,'RUN'",
};
}  // namespace

std::span<const char* const> fractionBoxSequencerProgram()
{
    static const std::vector<const char*> program =
        joinedProgram({OPEN_RUN_LIST, runListStart(), RUN_LISTS_AFTER_START, fractionSelectorLists()});
    return program;
}
