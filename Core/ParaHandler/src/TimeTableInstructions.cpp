#include "TimeTableInstructions.h"

#include "LibraryForm.h"

namespace
{
const TimeTableInstruction ROWS[] = {
    {"PREP", COMMAND_TOKEN_OFFSET + 13400},
    {"GPO0:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16671},
    {"GPO1:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16744},
    {"GPO2:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16745},
    {"GPO3:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16746},
    {"GPO4:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16747},
    {"GPO5:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16748},
    {"GPO6:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16749},
    {"GPO7:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", COMMAND_TOKEN_OFFSET + 16750},
    // The library build gives this one its own token rather than the offset one.
    {"FRACCOL:TRIGGER <inout:Int_0_1>[<inout:String_20>]", LIBRARY_FORM ? 58906 : 18606},
    // The hosted active splitter's command, which has its library token in every build.
    {"SPLIT <inout:Int_0_1>", 56206},
    {"ECP0 <inout:Fixed_0_100_1>", COMMAND_TOKEN_OFFSET + 21926},
    {"ECP1 <inout:Fixed_0_100_1>", COMMAND_TOKEN_OFFSET + 21927},
    {"ECP2 <inout:Fixed_0_100_1>", COMMAND_TOKEN_OFFSET + 21928},
    {"ECP3 <inout:Fixed_0_100_1>", COMMAND_TOKEN_OFFSET + 21929},
    {"PPMP:VOL <inout:TorvilanPumpRefVolume>[<inout:TorvilanPumpFlow>]", COMMAND_TOKEN_OFFSET + 22800},
    {"PPMP:VOLB <inout:TorvilanPumpVolume><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>", COMMAND_TOKEN_OFFSET + 22807},
    {"PPMP:TIMB <inout:TorvilanPumpTime><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>", COMMAND_TOKEN_OFFSET + 22809},
    {"PPMP:TIME <inout:TorvilanPumpTime>[<inout:TorvilanPumpFlow>]", COMMAND_TOKEN_OFFSET + 22812},
};
}  // namespace

TimeTableInstructionRows timeTableInstructions()
{
    return {ROWS, sizeof ROWS / sizeof ROWS[0]};
}
