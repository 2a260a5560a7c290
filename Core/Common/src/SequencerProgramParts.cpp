#include "SequencerProgramParts.h"

namespace
{
const char* const RUN_LIST_PHASES_AND_FIRST_HOOK[] = {
    "COSY:DEC  -2, 105, 105",
    "COSY:SYNC -2, 105",
    "COSY:DEC  -2, 106, 106",
    "COSY:SYNC -2, 106",
    "COSY:CLR  -2, 80600",
    "COSY:RUN  -2, -600, 80600",
    "COSY:SYNC -2, 80600",
};

const char* const RUN_LIST_RUN_WITH_HOOK[] = {
    "COSY:SYNC -2, 107",
    "COSY:SYNC -2, 108",
    "COSY:ISEQ -2,'REMO:STRT'",
    "COSY:IPAR -2,'RUN',80000",
    "COSY:TRC  -2,'start RUN'",
    "COSY:CLR  -2, 80610",
    "COSY:RUN  -2, -610, 80610",
    "COSY:SYNC -2, 80610",
    "COSY:SYNC -2,303,80000",
    "COSY:ISEQ -2,'STPR'",
    "COSY:ISEQ -2, 'REMO:STCO'",
};

const char* const INJECTOR_RUN_LIST_START[] = {
    "COSY:NEW  -4",
    "COSY:INC  -4, 101, 101",
    "COSY:INC  -4, 102, 102",
    "COSY:INC  -4, 103, 103",
    "COSY:INC  -4, 104, 104",
    "COSY:INC  -4, 105, 105",
    "COSY:INC  -4, 106, 106",
    "COSY:INC  -4, 107, 107",
    "COSY:INC  -4, 108, 108",
    "COSY:INC  -4, 140, 140",
    "COSY:INC  -4, 141, 141",
    "COSY:INC  -4, 142, 142",
    "COSY:INC  -4, 143, 143",
    "COSY:INC  -4, 144, 144",
    "COSY:INC  -4, 145, 145",
    "COSY:SYNP -4",
    "COSY:DEC  -4, 101, 101",
    "COSY:SYNC -4, 101",
    "COSY:CLR  -4, 303",
    "COSY:CLR  -4, 80000",
    "COSY:CLR  -4, 80403",
    "COSY:DEC  -4, 108, 108",
    "COSY:DEC  -4, 102, 102",
    "COSY:SYNC -4, 102",
};

const char* const FRACTION_SELECTOR_LISTS[] = {
    "COSY:NEW  -9",
    "COSY:CLR  -9, 80042",
    "COSY:RUN  -9, -42, 80042",
    "COSY:SYNC -9, 80042",
    "COSY:NEW  -10",
    "COSY:CLR  -10, 80043",
    "COSY:RUN  -10, -43, 80043",
    "COSY:SYNC -10, 80043",
};
}  // namespace

std::span<const char* const> runListPhasesAndFirstHook()
{
    return RUN_LIST_PHASES_AND_FIRST_HOOK;
}

std::span<const char* const> runListRunWithHook()
{
    return RUN_LIST_RUN_WITH_HOOK;
}

std::span<const char* const> injectorRunListStart()
{
    return INJECTOR_RUN_LIST_START;
}

std::span<const char* const> fractionSelectorLists()
{
    return FRACTION_SELECTOR_LISTS;
}

std::vector<const char*> joinedProgram(std::initializer_list<std::span<const char* const>> parts)
{
    std::vector<const char*> lines;
    for (const std::span<const char* const> part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}
