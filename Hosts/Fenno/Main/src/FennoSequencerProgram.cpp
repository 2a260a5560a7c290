#include "FennoSequencerProgram.h"

#include "HostedSlaveRunProgram.h"
#include "HostedSlaveToggleLists.h"
#include "SequencerProgramParts.h"

#include <vector>

namespace
{
// The built-in lists of the thermostat, one instruction line each, in the order they are sent.
const char* const RUN_ONLY_LIST_AND_OPEN_RUN_LIST[] = {
    "COSY:NEW  -1",
    "COSY:ISEQ -1,'RUN'",
    "COSY:NEW  -2",
    "COSY:TRC  -2,'entry'",
};

const char* const RUN_LIST_FIRST_PHASES[] = {
    "COSY:CLR  -2, 80403",
    "COSY:DEC  -2, 107, 107",
    "COSY:DEC  -2, 108, 108",
    "COSY:DEC  -2, 102, 102",
    "COSY:SYNC -2, 102",
    "COSY:CLR  -2, 80010",
    "COSY:CLR  -2, 80020",
    "cosy:ipar -2,'wltr -1', 80010",
    "cosy:ipar -2,'wrtr -1', 80020",
    "COSY:SYNC -2, 80010",
    "COSY:SYNC -2, 80020",
    "COSY:DEC  -2, 103, 103",
    "COSY:SYNC -2, 103",
    "COSY:DEC  -2, 104, 104",
    "COSY:SYNC -2, 104",
    "COSY:CLR  -2, 80001",
    "COSY:RUN  -2, -400",
    "COSY:SYNC -2, 80001",
};

const char* const RUN_LIST_STOP[] = {
    "COSY:ISEQ -2,'RPST'",
    "COSY:CLR  -2, 80620",
    "COSY:RUN  -2, -620, 80620",
    "COSY:SYNC -2, 80620",
    "COSY:SEND -2, 80403",
    "COSY:TRC  -2,'exit'",
};

const char* const AFTER_TOGGLES[] = {
    "COSY:NEW -600",
    "COSY:NEW -610",
    "COSY:NEW -620",
    "COSY:NEW  -999",
    "COSY:ISEQ -999,'SEP 0'",
    "COSY:ISEQ -999,'LRDD 0.8'",
    "COSY:ISEQ -999,'RRDD 0.8'",
    "COSY:ISEQ -999,'TEMP 25'",
    "COSY:ISEQ -999,'THRM 1'",
    "COSY:EVNT -999, 25",
    "COSY:ISEQ -999,'WLTR 3600'",
    "COSY:ISEQ -999,'WRTR 3600'",
    "COSY:WAIT -999, 600",
    "COSY:ISEQ -999,'TEMP 40'",
    "COSY:EVNT -999, 40",
    "COSY:ISEQ -999,'WLTR 300'",
    "COSY:ISEQ -999,'WRTR 300'",
    "COSY:WAIT -999, 600",
    "COSY:ISEQ -999,'TEMP 20'",
    "COSY:EVNT -999, 20",
    "COSY:ISEQ -999,'WLTR 600'",
    "COSY:ISEQ -999,'WRTR 600'",
    "COSY:ISEQ -999,'TEMP 25'",
    "COSY:EVNT -999, 25",
    "COSY:ISEQ -999,'WLTR 180'",
    "COSY:ISEQ -999,'WRTR 180'",
    "COSY:WAIT -999, 600",
    "COSY:ISEQ -999,'TEMP 110'",
    "COSY:EVNT -999, 110",
    "COSY:ISEQ -999,'WLTR 1800'",
    "COSY:ISEQ -999,'WRTR 1800'",
    "COSY:ISEQ -999,'TEMP 25'",
    "COSY:EVNT -999, 25",
    "COSY:ISEQ -999,'WLTR 1800'",
    "COSY:ISEQ -999,'WRTR 1800'",
    "COSY:WAIT -999, 600",
    "COSY:ISEQ -999,'TEMP 5'",
    "COSY:EVNT -999, 5",
    "COSY:ISEQ -999,'WLTR 1500'",
    "COSY:ISEQ -999,'WRTR 1500'",
    "COSY:ISEQ -999,'THRM 0'",
};
}  // namespace

std::span<const char* const> fennoSequencerProgram()
{
    static const std::vector<const char*> program = joinedProgram(
        {RUN_ONLY_LIST_AND_OPEN_RUN_LIST, runListStart(), RUN_LIST_FIRST_PHASES, runListPhasesAndFirstHook(),
         runListRunWithHook(), RUN_LIST_STOP, hostedSlaveToggleLists(), AFTER_TOGGLES});
    return program;
}
