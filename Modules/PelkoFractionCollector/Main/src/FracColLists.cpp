#include "FracColLists.h"

#include "HostedSlaveRunProgram.h"
#include "InstructionSignal.h"
#include "SequencerProgramParts.h"

#include <vector>

namespace
{
// The lines as the parser takes them, their padding included.
const char* const OPEN_RUN_LIST[] = {
    "COSY:NEW  -2",
};

const char* const RUN_LISTS_AFTER_START[] = {
    "COSY:DEC  -2, 107, 107",
    "COSY:DEC  -2, 108, 108",
    "COSY:DEC  -2, 102, 102",
    "COSY:SYNC -2, 102",
    "COSY:DEC  -2, 103, 103",
    "COSY:CLR  -2, 80006",
    "COSY:RUN  -2, -6, 80006",
    "COSY:SYNC -2, 80006",
    "COSY:DEC  -2, 104, 104",
    "COSY:SYNC -2, 103",
    "COSY:SYNC -2, 104",
    "COSY:ISEQ -2, 'WRMR -1'",
    "COSY:DEC  -2, 105, 105",
    "COSY:SYNC -2, 105",
    "COSY:DEC  -2, 106, 106",
    "COSY:SYNC -2, 106",
    "COSY:SYNC -2, 107",
    "COSY:SYNC -2, 108",
    "COSY:IPAR -2,'RUN',80000",
    "COSY:SYNC -2,303,80000",
    "COSY:ISEQ -2,'STPR'",
    "COSY:ISEQ -2,'REMO:STCO'",
    "COSY:CLR  -2, 80008",
    "COSY:RUN  -2, -8,80008",
    "COSY:SYNC -2, 80008",
    "COSY:CLR  -2, 80007",
    "COSY:RUN  -2, -7,80007",
    "COSY:ISEQ -2, 'RPST'",
    "COSY:SYNC -2, 80007",
    "COSY:NEW  -1",
    "COSY:ISEQ -1,'RUN'",
};

const char* const END_OF_RUN_LIST[] = {
    "COSY:NEW  -11",
    "COSY:CLR  -11, 80044",
    "COSY:RUN  -11, -44, 80044",
    "COSY:SYNC -11, 80044",
};
}  // namespace

void FracColLists::write(int32_t parserPid)
{
    static const std::vector<const char*> lines =
        joinedProgram({OPEN_RUN_LIST, runListStart(), RUN_LISTS_AFTER_START, fractionSelectorLists(), END_OF_RUN_LIST});
    InstructionSignal::sendUnanswered(parserPid, lines);
}
