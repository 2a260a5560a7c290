/*
 * Joins the valve's own instruction lines with the parts shared through the included headers into
 * one program, built once and handed out as a view. List -2 is spread over several pieces, so its
 * text is complete only in the joined order.
 */
#include "UniversalValveSequencerProgram.h"

#include "HostedSlaveRunProgram.h"
#include "HostedSlaveToggleLists.h"
#include "SequencerProgramParts.h"

#include <vector>

namespace
{
// The built-in lists of the module, one instruction line each, in the order they are sent.
const char* const OPEN_RUN_LIST[] = {
    "COSY:NEW  -2",
    "COSY:TRC  -2, 'entry'",
};

// Number 108 has its DEC line here, but its SYNC line comes near the end of the list, after that
// of 107. The other phases shown here sync directly after their DEC.
const char* const RUN_LIST_FIRST_PHASES[] = {
    "COSY:CLR  -2, 80403",
    "COSY:DEC  -2, 108, 108",
    "COSY:DEC  -2, 102, 102",
    "COSY:SYNC -2, 102",
    "COSY:DEC  -2, 103, 103",
    "COSY:SYNC -2, 103",
    "COSY:DEC  -2, 104, 104",
    "COSY:SYNC -2, 104",
    "COSY:CLR  -2, 80001",
    "COSY:RUN  -2, -400",
    "COSY:SYNC -2, 80001",
};

// The number 80000 given with 'RUN' must match the one in the later SYNC line. A hook takes three
// lines, CLR, RUN and SYNC with the same number; the CLR comes first so that an earlier run's mark
// cannot satisfy the SYNC.
const char* const RUN_LIST_END[] = {
    "COSY:DEC  -2, 107, 107",
    "COSY:SYNC -2, 107",
    "COSY:SYNC -2, 108",
    "COSY:ISEQ -2, 'REMO:STRT'",
    "COSY:IPAR -2, 'RUN', 80000",
    "COSY:TRC  -2, 'start RUN'",
    "COSY:CLR  -2, 80610",
    "COSY:RUN  -2, -610, 80610",
    "COSY:SYNC -2, 80610",
    "COSY:SYNC -2, 303, 80000",
    "COSY:ISEQ -2, 'STPR'",
    "COSY:ISEQ -2, 'REMO:STCO'",
    "COSY:ISEQ -2, 'RPST'",
    "COSY:CLR  -2, 80620",
    "COSY:RUN  -2, -620, 80620",
    "COSY:SYNC -2, 80620",
    "COSY:SEND -2, 80403",
    "COSY:TRC  -2, 'exit'",
};

// Continues list -4, whose first lines come from injectorRunListStart(). It differs from -2 in the
// 'VLOD' and 'VINJ' steps, and it syncs its run on 303 alone. 80630 is cleared before 'VINJ:WAIT'
// receives it.
const char* const INJECTOR_RUN_LIST_AFTER_START[] = {
    "COSY:DEC  -4, 103, 103",
    "COSY:SYNC -4, 103",
    "COSY:DEC  -4, 104, 104",
    "COSY:SYNC -4, 104",
    "COSY:CLR  -4, 80001",
    "COSY:RUN  -4, -400",
    "COSY:SYNC -4, 80001",
    "COSY:DEC  -4, 105, 105",
    "COSY:SYNC -4, 105",
    "COSY:DEC  -4, 106, 106",
    "COSY:SYNC -4, 106",
    "COSY:CLR  -4, 80600",
    "COSY:RUN  -4, -600, 80600",
    "COSY:SYNC -4, 80600",
    "COSY:ISEQ -4, 'VLOD:BPAS'",
    "COSY:DEC  -4, 140, 140",
    "COSY:SYNC -4, 140",
    "COSY:ISEQ -4, 'VLOD:WAIT'",
    "COSY:DEC  -4, 141, 141",
    "COSY:SYNC -4, 141",
    "COSY:ISEQ -4, 'VLOD:MPAS'",
    "COSY:DEC  -4, 142, 142",
    "COSY:SYNC -4, 142",
    "COSY:ISEQ -4, 'VINJ:BPAS'",
    "COSY:DEC  -4, 143, 143",
    "COSY:SYNC -4, 143",
    "COSY:CLR  -4, 80630",
    "COSY:CLR  -4, 80640",
    "COSY:IPAR -4, 'VINJ:WAIT', 80630",
    "COSY:SYNC -4, 80630",
    "COSY:DEC  -4, 144, 144",
    "COSY:SYNC -4, 144",
    "COSY:DEC  -4, 107, 107",
    "COSY:SYNC -4, 107",
    "COSY:ISEQ -4, 'VINJ:MPAS'",
    "COSY:DEC  -4, 145, 145",
    "COSY:SYNC -4, 145",
    "COSY:SYNC -4, 108",
    "COSY:ISEQ -4, 'REMO:STRT'",
    "COSY:IPAR -4, 'RUN', 303",
    "COSY:CLR  -4, 80610",
    "COSY:RUN  -4, -610, 80610",
    "COSY:SYNC -4, 80610",
    "COSY:SYNC -4, 303",
    "COSY:ISEQ -4, 'STPR'",
    "COSY:ISEQ -4, 'REMO:STOP'",
    "COSY:ISEQ -4, 'RPST'",
    "COSY:CLR  -4, 80620",
    "COSY:RUN  -4, -620, 80620",
    "COSY:SYNC -4, 80620",
    "COSY:SEND -4, 80403",
};

// The three hooks are created without instructions, so running them adds no step; -1 holds just
// 'RUN'.
const char* const AFTER_TOGGLES[] = {
    "COSY:NEW  -600",
    "COSY:NEW  -610",
    "COSY:NEW  -620",
    "COSY:NEW  -1",
    "COSY:ISEQ -1, 'RUN'",
};
}  // namespace

std::span<const char* const> universalValveSequencerProgram()
{
    // Static because the returned span points into the vector, which must outlive the call. Later
    // calls return the same lines.
    static const std::vector<const char*> program =
        joinedProgram({OPEN_RUN_LIST, runListStart(), RUN_LIST_FIRST_PHASES, runListPhasesAndFirstHook(), RUN_LIST_END,
                       injectorRunListStart(), INJECTOR_RUN_LIST_AFTER_START, hostedSlaveToggleLists(), AFTER_TOGGLES});
    return program;
}
