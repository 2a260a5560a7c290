#include "MoccaCommandTable.h"

namespace
{
const SyntaxTableEntry table[] = {
    {"RUNL", 10900, "RunTimer", nullptr, 0x800},
    {"ACT:DFPS? <out:int><out:int><out:int><out:int><out:int>", 10901, "MoccaProcess", nullptr, 0x1},
    {"DFPS:RSET", 10902, "MoccaProcess", nullptr, 0x4000},
    {"ACT:~MOCA? <out:String_32><out:Int_0_100><out:Int_0_100><out:Int_0_100>", 10903, "MoccaMessageHandler",
     nullptr, 0x400},
    {"STRT", 10904, "EventController", nullptr, 0x800},
    {"~TRIG <inout:int>", 10905, "MoccaProcess", nullptr, 0x400},
    {"ACT:ATIM? <out:Fixed_2>", 10915, "RunTimer", nullptr, 0x1},
    {"RUN", 10916, "RunTimer", nullptr, 0x800},
    {"RPST", 10917, "RunTimer", nullptr, 0x4000},
    {"STPP", 10918, "RunTimer", nullptr, 0x1000},
    {"STPR", 10919, "RunTimer", nullptr, 0x1000},
    {"ABRT", 10920, "MoccaProcess", nullptr, 0x1000},
    {"STOP", 10921, "MoccaProcess", nullptr, 0x1000},
    {"HSTT <inout:headStartTime>", 10922, "RunTimer", nullptr, 0x800},
    {"ACT:HSTT? <out:Fixed_2>", 10923, "RunTimer", nullptr, 0x1},
    {"WHSD", 10924, "RunTimer", nullptr, 0x800},
    {"HSTT? <out:Fixed_Min_Max_2>", 10925, "RunTimer", nullptr, 0x1},
    {"CLER", 10926, "EventController", nullptr, 0x4000},
    {"BAT <inout:Int_0_1>", 10927, "EventController", nullptr, 0x80},
    {"ACT:BAT? <out:Int_0_1>", 10928, "EventController", nullptr, 0x1},
    {"RSET", 10929, "MoccaProcess", nullptr, 0x1000},
    {"TARP:STRT <inout:TimeInMinutes><inout:TimeInMinutes><inout:Int_0_2147483647><inout:int>", 10930,
     "AnalysisRepeater", nullptr, 0x800},
    {"TARP:STOP", 10931, "AnalysisRepeater", nullptr, 0x1000},
    {"TARP:WAIT <inout:Sync>", 10932, "AnalysisRepeater", nullptr, 0x2},
    {"TARP:WMIN", 10933, "AnalysisRepeater", nullptr, 0x2},
    {"ACT:TARP? <out:int><out:int><out:int><out:TimeInMinutes><out:TimeInMinutes>", 10934, "AnalysisRepeater",
     nullptr, 0x1},
    {"TARP:MAP <inout:Sync>", 10935, "AnalysisRepeater", nullptr, 0x2},
    {"IRID <inout:Int_0_2147483647>", 10944, "RunTimer", nullptr, 0x80},
    {"ATON <inout:int>", 10948, "MoccaProcess", nullptr, 0x8},
    {"ATON? <out:int>", 10949, "MoccaProcess", nullptr, 0x1},
    {"ACT:ATON? <out:int>", 10950, "MoccaProcess", nullptr, 0x1},
    {"~ASMP <inout:Int_0_2147483647>", 10951, "RunTimer", nullptr, 0x400},
    {"~ASMP? <out:Int_0_2147483647>", 10952, "RunTimer", nullptr, 0x400},
    {"~ANID <inout:Int_0_2147483647>", 10953, "RunTimer", nullptr, 0x400},
    {"~ANID? <out:Int_0_2147483647>", 10954, "RunTimer", nullptr, 0x400},
    {"~BTID <inout:Int_0_2147483647>", 10955, "RunTimer", nullptr, 0x400},
    {"~BTID? <out:Int_0_2147483647>", 10956, "RunTimer", nullptr, 0x400},
    {"~RUID <inout:Int_0_2147483647>", 10957, "RunTimer", nullptr, 0x400},
    {"~RUID? <out:Int_0_2147483647>", 10958, "RunTimer", nullptr, 0x400},
    {"STRS [<inout:Int_-32k_32k>]", 10959, "MoccaMessageHandler", nullptr, 0x800},
    {"~ACT:STPTS? <out:Fixed2_0_MAX>", 10960, "RunTimer", nullptr, 0x400},
    {"~ACT:STMBLK? <out:Fixed2_0_MAX>", 10961, "RunTimer", nullptr, 0x400},
};
}  // namespace

const SyntaxTableEntry* MoccaCommandTable::rows()
{
    return table;
}

uint32_t MoccaCommandTable::rowCount()
{
    return static_cast<uint32_t>(sizeof table / sizeof table[0]);
}
