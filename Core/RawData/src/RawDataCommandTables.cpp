#include "RawDataCommandTables.h"

#include "Parser.h"
#include "SyntaxTableEntry.h"

namespace
{
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t RAWDATA = 0x40000;
constexpr const char* MANAGER = "RawDataManagerProcess";
constexpr const char* STORAGE = "RawDataStorageProcess";
constexpr int32_t O = COMMAND_TOKEN_OFFSET;

const SyntaxTableEntry SIGNAL_TABLE[] = {
    {"RAWD:SIG:UNIT? <inout:Int_0_65535><out:String_255>", 10500 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIG:FREQ? <inout:Int_0_65535><out:String_255>", 10501 + O, MANAGER, nullptr, QUERY},
    {"RAWD:AUX:ADD [<inout:Int_0_65535...>]", 10502 + O, MANAGER, nullptr, QUERY},
    {"RAWD:AUX:GET [<out:Int_0_65535...>]", 10503 + O, MANAGER, nullptr, QUERY},
    {"RAWD:AUX:REM [<inout:Int_0_65535...>]", 10504 + O, MANAGER, nullptr, QUERY},
    {"RAWD:AUX:SET [<inout:Int_0_65535...>]", 10505 + O, MANAGER, nullptr, QUERY},
    {"RAWD:~STAT? <inout:int>[<out:int...>]", 10506 + O, MANAGER, nullptr, NON_OFFICIALS},
    {"RAWD:CSIGMON:GET [<out:Int_0_65535...>]", 10507 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SSIGMON:GET [<out:Int_0_65535...>]", 10508 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGSTOR:GET [<out:Int_0_65535...>]", 10509 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIG:INFO? <inout:Int_0_65535><out:String_255>", 10510 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIG:DATA? <inout:Int_0_65535><out:String_255>", 10511 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGMON <inout:Int_0_1>", 10512 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGMON? <out:Int_0_1>", 10513 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGMON:TIME <inout:Int_1_100>", 10514 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGMON:TIME? <out:Int_1_100>", 10515 + O, MANAGER, nullptr, QUERY},
    {"RAWD:CSIGMON:SET [<inout:Int_0_65535...>]", 10516 + O, MANAGER, nullptr, QUERY},
    {"RAWD:CSIGMON:ADD [<inout:Int_0_65535...>]", 10517 + O, MANAGER, nullptr, QUERY},
    {"RAWD:CSIGMON:REM [<inout:Int_0_65535...>]", 10518 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SSIGMON:SET [<inout:Int_0_65535...>]", 10519 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SSIGMON:ADD [<inout:Int_0_65535...>]", 10520 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SSIGMON:REM [<inout:Int_0_65535...>]", 10521 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGSTOR:SET [<inout:Int_0_65535...>]", 10522 + O, MANAGER, nullptr, RAWDATA},
    {"RAWD:SIGSTOR:ADD [<inout:Int_0_65535...>]", 10523 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIGSTOR:REM [<inout:Int_0_65535...>]", 10524 + O, MANAGER, nullptr, RAWDATA},
    {"RESULT:~STAT? <inout:int>[<out:int...>]", 10525 + O, STORAGE, nullptr, NON_OFFICIALS},
    {"RESULT:SIG:GET [<out:Int_0_65535...>] [<out:String_255>]", 10526 + O, STORAGE, nullptr, QUERY},
    {"RESULT:SIG:SET [<inout:Int_0_65535...>]", 10527 + O, STORAGE, nullptr, QUERY},
    {"RESULT:SIG:ADD [<inout:Int_0_65535...>]", 10528 + O, STORAGE, nullptr, QUERY},
    {"RESULT:SIG:REM [<inout:Int_0_65535...>]", 10529 + O, STORAGE, nullptr, QUERY},
    {"RAWD:SIG:NAME? <inout:Int_0_65535><out:String_255>", 10530 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SIG:~SOURCE <inout:Int_0_65535><inout:Int_0_1>", 10531 + O, MANAGER, nullptr, NON_OFFICIALS},
    {"RAWD:SIG:~SOURCE? <inout:Int_0_65535><out:Int_0_1>", 10532 + O, MANAGER, nullptr, NON_OFFICIALS},
};

const SyntaxTableEntry SCAN_TABLE[] = {
    {"RAWD:SCAN:UNIT? <inout:Int_0_65535><out:String_255>", 10600 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCAN:FREQ? <inout:Int_0_65535><out:String_255>", 10601 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANSTOR:GET [<out:Int_0_65535...>]", 10602 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCAN:INFO? <inout:Int_0_65535><out:String_255>", 10603 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANMON <inout:Int_0_1>", 10604 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANMON? <out:Int_0_1>", 10605 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANMON:TIME <inout:Int_1_100>", 10606 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANMON:TIME? <out:Int_1_100>", 10607 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANMON:SOURCE <inout:Int_0_65535>", 10608 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANMON:SOURCE? <out:Int_0_65535>", 10609 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANSTOR:SET [<inout:Int_0_65535...>]", 10610 + O, MANAGER, nullptr, RAWDATA},
    {"RAWD:SCANSTOR:ADD [<inout:Int_0_65535...>]", 10611 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCANSTOR:REM [<inout:Int_0_65535...>]", 10612 + O, MANAGER, nullptr, RAWDATA},
    {"RESULT:SCAN:GET [<out:Int_0_65535...>] [<out:String_255>]", 10613 + O, STORAGE, nullptr, QUERY},
    {"RESULT:SCAN:SET [<inout:Int_0_65535...>]", 10614 + O, STORAGE, nullptr, QUERY},
    {"RESULT:SCAN:ADD [<inout:Int_0_65535...>]", 10615 + O, STORAGE, nullptr, QUERY},
    {"RESULT:SCAN:REM [<inout:Int_0_65535...>]", 10616 + O, STORAGE, nullptr, QUERY},
    {"RAWD:SCAN:NAME? <inout:Int_0_65535><out:String_255>", 10617 + O, MANAGER, nullptr, QUERY},
    {"RAWD:SCAN:~SOURCE <inout:Int_0_65535><inout:Int_0_1>", 10618 + O, MANAGER, nullptr, NON_OFFICIALS},
    {"RAWD:SCAN:~SOURCE? <inout:Int_0_65535><out:Int_0_1>", 10619 + O, MANAGER, nullptr, NON_OFFICIALS},
};
}  // namespace

void RegisterRawDataCommandTables(bool scanSupport)
{
    if (scanSupport)
        Parser::registerSyntaxList(sizeof SCAN_TABLE / sizeof SCAN_TABLE[0], SCAN_TABLE);
    Parser::registerSyntaxList(sizeof SIGNAL_TABLE / sizeof SIGNAL_TABLE[0], SIGNAL_TABLE);
}
