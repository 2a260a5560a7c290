#include "TimeTableInstructions.h"

namespace
{
const TimeTableInstruction ROWS[] = {
    {"PREP", 13400},
    {"GPO0:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16671},
    {"GPO1:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16744},
    {"GPO2:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16745},
    {"GPO3:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16746},
    {"GPO4:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16747},
    {"GPO5:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16748},
    {"GPO6:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16749},
    {"GPO7:PULS <inout:Int_0_1><inout:Fixed_0_10_3>", 16750},
    {"FRACCOL:TRIGGER <inout:Int_0_1>[<inout:String_20>]", 18606},
    {"SPLIT <inout:Int_0_1>", 20706},
    {"ECP0 <inout:Fixed_0_100_1>", 21926},
    {"ECP1 <inout:Fixed_0_100_1>", 21927},
    {"ECP2 <inout:Fixed_0_100_1>", 21928},
    {"ECP3 <inout:Fixed_0_100_1>", 21929},
    {"PPMP:VOL <inout:TorvilanPumpRefVolume>[<inout:TorvilanPumpFlow>]", 22800},
    {"PPMP:VOLB <inout:TorvilanPumpVolume><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>", 22807},
    {"PPMP:TIMB <inout:TorvilanPumpTime><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>", 22809},
    {"PPMP:TIME <inout:TorvilanPumpTime>[<inout:TorvilanPumpFlow>]", 22812},
};
}  // namespace

TimeTableInstructionRows timeTableInstructions()
{
    return {ROWS, sizeof ROWS / sizeof ROWS[0]};
}
