/*
 * Holds the command texts of a run program in five parts and joins them, in order, into one list.
 * Two of the parts are also handed out on their own.
 */
#include "HostedSlaveRunProgram.h"

#include "SequencerProgramParts.h"

#include <vector>

namespace
{
const char* const OPEN_RUN_LIST[] = {
    "COSY:NEW  -2",
};

// The numbers 101 to 108 raised here each return in one DEC and one SYNC: 101 in this part, 102 to
// 108 in RUN_LIST_PHASES_AND_RUN. A number added or removed here needs the same change there.
const char* const RUN_LIST_START[] = {
    "COSY:INC  -2, 101, 101",
    "COSY:INC  -2, 102, 102",
    "COSY:INC  -2, 103, 103",
    "COSY:INC  -2, 104, 104",
    "COSY:INC  -2, 105, 105",
    "COSY:INC  -2, 106, 106",
    "COSY:INC  -2, 107, 107",
    "COSY:INC  -2, 108, 108",
    "COSY:SYNP -2",
    "COSY:DEC  -2, 101, 101",
    "COSY:SYNC -2, 101",
    "COSY:CLR  -2, 303",
    "COSY:CLR  -2, 80000",
};

// Clears 80003 ahead of the phases; the last part sends it after them.
const char* const CLEAR_END_SYNC[] = {
    "COSY:CLR  -2, 80003",
};

const char* const RUN_LIST_PHASES_AND_RUN[] = {
    "COSY:DEC  -2, 108, 108",
    "COSY:DEC  -2, 102, 102",
    "COSY:SYNC -2, 102",
    "COSY:DEC  -2, 103, 103",
    "COSY:SYNC -2, 103",
    "COSY:DEC  -2, 104, 104",
    "COSY:SYNC -2, 104",
    "COSY:DEC  -2, 105, 105",
    "COSY:SYNC -2, 105",
    "COSY:DEC  -2, 106, 106",
    "COSY:SYNC -2, 106",
    "COSY:DEC  -2, 107, 107",
    "COSY:SYNC -2, 107",
    "COSY:SYNC -2, 108",
    "COSY:ISEQ -2,'REMO:STRT'",
    "COSY:IPAR -2,'RUN',80000",
    "COSY:SYNC -2,303,80000",
    "COSY:ISEQ -2,'STPR'",
    "COSY:ISEQ -2, 'REMO:STCO'",
    "COSY:ISEQ -2,'RPST'",
};

const char* const SEND_END_SYNC_AND_RUN_ONLY_LIST[] = {
    "COSY:SEND -2, 80003",
    "COSY:NEW  -1",
    "COSY:ISEQ -1,'RUN'",
};
}  // namespace

std::span<const char* const> hostedSlaveRunProgram()
{
    // Joined at the first call and kept as a static, because the returned span owns nothing and
    // would dangle with a local vector.
    static const std::vector<const char*> program = joinedProgram(
        {OPEN_RUN_LIST, RUN_LIST_START, CLEAR_END_SYNC, RUN_LIST_PHASES_AND_RUN, SEND_END_SYNC_AND_RUN_ONLY_LIST});
    return program;
}

std::span<const char* const> runListStart()
{
    return RUN_LIST_START;
}

std::span<const char* const> runListPhasesAndRun()
{
    return RUN_LIST_PHASES_AND_RUN;
}
