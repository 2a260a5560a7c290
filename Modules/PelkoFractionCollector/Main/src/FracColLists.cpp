#include "FracColLists.h"

#include "InstructionSignal.h"
#include "OSUtilSignal.h"

namespace
{
// The lines as the parser takes them, their padding included.
constexpr const char* LINES[] = {
    "COSY:NEW  -2",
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
    "COSY:NEW  -9",
    "COSY:CLR  -9, 80042",
    "COSY:RUN  -9, -42, 80042",
    "COSY:SYNC -9, 80042",
    "COSY:NEW  -10",
    "COSY:CLR  -10, 80043",
    "COSY:RUN  -10, -43, 80043",
    "COSY:SYNC -10, 80043",
    "COSY:NEW  -11",
    "COSY:CLR  -11, 80044",
    "COSY:RUN  -11, -44, 80044",
    "COSY:SYNC -11, 80044",
};
}  // namespace

void FracColLists::write(int32_t parserPid)
{
    for (const char* line : LINES)
    {
        auto* instruction = new InstructionSignal(line);
        instruction->setNoAnswer(1);
        OSUtil::Send(instruction, parserPid);
    }
}
