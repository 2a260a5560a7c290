#include "MiscBaseCommandTable.h"

#include <cstddef>
#include <iterator>

namespace
{
constexpr const char* OWNER = "DynamicMiscBase";

// Occupy classes of the parser's occupy table.
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOMEVALUES = 0x4;
constexpr uint32_t COMMUNICATION = 0x100;
constexpr uint32_t BOOT = 0x200;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t INSTRUMENT_ID = 0x2000;
constexpr uint32_t MISCELLANEOUS = 0x200000;

const SyntaxTableEntry mainTable[] = {
    {"ACT:DATE? <out:int><out:int><out:int><out:int><out:int><out:int>", 13900, OWNER, nullptr, QUERY},
    {"ACT:TIME? <out:Int_0_2147483647>", 13901, OWNER, nullptr, QUERY},
    {"GBFS? <out:str>", 13902, OWNER, nullptr, QUERY},
    {"GRRS? <out:str>", 13903, OWNER, nullptr, QUERY},
    {"GMRS? <out:str>", 13904, OWNER, nullptr, QUERY},
    {"~SBI <inout:str>", 13905, OWNER, nullptr, NON_OFFICIALS},
    {"~SBI? <out:str>", 13906, OWNER, nullptr, NON_OFFICIALS},
    {"~HOST <inout:str>[<inout:Int_-1_100>]", 13907, OWNER, nullptr, NON_OFFICIALS},
    {"~MBB <inout:str><inout:str><inout:str>", 13908, OWNER, nullptr, NON_OFFICIALS},
    {"~MBB? <out:str><out:str><out:str>", 13909, OWNER, nullptr, NON_OFFICIALS},
    {"HOST? <out:str>", 13910, OWNER, nullptr, QUERY},
    {"NAME <inout:str>", 13911, OWNER, nullptr, HOMEVALUES},
    {"NAME? <out:str>", 13912, OWNER, nullptr, QUERY},
    {"MFGD? <out:Int_0_2147483647>", 13913, OWNER, nullptr, QUERY},
    {"~MFD <inout:Int_0_2147483647>", 13914, OWNER, nullptr, NON_OFFICIALS},
    {"~HOSTING [<inout:Int_0_10>]", 13915, OWNER, nullptr, NON_OFFICIALS},
    {"~HOSTING? <out:Int_0_10>", 13916, OWNER, nullptr, NON_OFFICIALS},
    {"BOOT:RSET [<inout:Int_0_255>]", 13917, OWNER, nullptr, BOOT},
    {"BOOT:XFER [<inout:Int_0_255>[<inout:Int_0_1>]]", 13918, OWNER, nullptr, BOOT},
    {"BOOT:STAT? <out:String_255>", 13919, OWNER, nullptr, QUERY},
    {"BOOT:COLD", 13920, OWNER, nullptr, BOOT},
    {"HBLDN? <out:str>", 13921, OWNER, nullptr, QUERY},
    {"HREV? <out:str>", 13922, OWNER, nullptr, QUERY},
    {"HREVB? <out:str>", 13923, OWNER, nullptr, QUERY},
    {"IDN? <out:str>", 13924, OWNER, nullptr, QUERY},
    {"BLDN? <out:str>", 13925, OWNER, nullptr, QUERY},
    {"ABLDN? <out:str>", 13926, OWNER, nullptr, QUERY},
    {"VER? <out:str>", 13927, OWNER, nullptr, QUERY},
    {"REV? <out:str>", 13928, OWNER, nullptr, QUERY},
    {"REVB? <out:str>", 13929, OWNER, nullptr, QUERY},
    {"SER? <out:str>", 13930, OWNER, nullptr, QUERY},
    {"SER <inout:str>", 13931, OWNER, nullptr, INSTRUMENT_ID},
    {"AREV? <out:str>", 13932, OWNER, nullptr, QUERY},
    {"TIME? <out:Int_0_2147483647>", 13933, OWNER, nullptr, QUERY},
    {"TIME <inout:Int_0_2147483647>", 13934, OWNER, nullptr, MISCELLANEOUS},
    {"DATE? <out:int><out:int><out:int><out:int><out:int><out:int>", 13935, OWNER, nullptr, QUERY},
    {"DATE <inout:int><inout:int><inout:int><inout:int><inout:int><inout:int>", 13936, OWNER, nullptr, MISCELLANEOUS},
    {"TYPE? <out:str>", 13937, OWNER, nullptr, QUERY},
    {"~TYPE <inout:str>", 13938, OWNER, nullptr, NON_OFFICIALS},
    {"~BID? <out:str>", 13939, OWNER, nullptr, NON_OFFICIALS},
    {"~BINFO? <out:str>", 13940, OWNER, nullptr, NON_OFFICIALS},
    {"COM:CONF? [<inout:Int_0_4>] <out:str>", 13941, OWNER, nullptr, QUERY},
    {"COM:CONF <inout:Int_0_4><inout:str>", 13942, OWNER, nullptr, COMMUNICATION},
    {"LAN:MAC? <out:str>", 13943, OWNER, nullptr, QUERY},
    {"LAN:IP? <out:str>", 13944, OWNER, nullptr, QUERY},
    {"LAN:IP <inout:str>", 13945, OWNER, nullptr, COMMUNICATION},
    {"LAN:SM? <out:str>", 13946, OWNER, nullptr, QUERY},
    {"LAN:SM <inout:str>", 13947, OWNER, nullptr, COMMUNICATION},
    {"LAN:GW? <out:str>", 13948, OWNER, nullptr, QUERY},
    {"LAN:GW <inout:str>", 13949, OWNER, nullptr, COMMUNICATION},
    {"LAN:NAME? <out:str>", 13950, OWNER, nullptr, QUERY},
    {"LAN:NAME <inout:str>", 13951, OWNER, nullptr, COMMUNICATION},
    {"LAN:FIRS? <out:Int_0_255><out:str>", 13952, OWNER, nullptr, QUERY},
    {"LAN:NEXT? <inout:Int_0_255><out:str>", 13953, OWNER, nullptr, QUERY},
    {"TRGT? <out:str>", 13954, OWNER, nullptr, QUERY},
    {"MOMO? <out:Int_0_3>", 13955, OWNER, nullptr, QUERY},
    {"OTYP? <out:str>", 13956, OWNER, nullptr, QUERY},
    {"OTYP <inout:str>", 13957, OWNER, nullptr, INSTRUMENT_ID},
    {"~OTYP [<inout:str>]", 13958, OWNER, nullptr, NON_OFFICIALS},
    {"TYPE <inout:str>", 13959, OWNER, nullptr, INSTRUMENT_ID},
    {"ABLD? <out:str>", 13960, OWNER, nullptr, QUERY},
    {"~CTYP? <out:str>", 13961, OWNER, nullptr, NON_OFFICIALS},
};

const SyntaxTableEntry loadState = {"LOAD:STAT? <out:Int_0_4><out:Int_0_9>", MiscBaseCommandTable::TOKEN_LOAD_STATE,
                                    OWNER, nullptr, QUERY};

// The core types 3 to 8 on which a command works, as bits 1 << type.
constexpr uint32_t ALL = 0x1f8;
constexpr uint32_t NOT_8 = 0xf8;
constexpr uint32_t MODULE = 0x18;
constexpr uint32_t HOSTED = 0x1e0;
constexpr uint32_t HOSTED_NOT_8 = 0xe0;
constexpr uint32_t NOT_5_8 = 0xd8;
constexpr uint32_t BOOTABLE = 0x78;

const uint32_t mainTypes[] = {
    ALL,
    ALL,
    NOT_8,
    NOT_8,
    NOT_8,
    MODULE,
    MODULE,
    HOSTED,
    NOT_8,
    NOT_8,
    HOSTED,
    NOT_5_8,
    NOT_5_8,
    NOT_8,
    NOT_8,
    ALL,
    ALL,
    BOOTABLE,
    BOOTABLE,
    BOOTABLE,
    NOT_8,
    HOSTED_NOT_8,
    HOSTED_NOT_8,
    HOSTED_NOT_8,
    ALL,
    ALL,
    NOT_8,
    ALL,
    ALL,
    ALL,
    ALL,
    NOT_8,
    NOT_8,
    ALL,
    ALL,
    ALL,
    ALL,
    ALL,
    NOT_8,
    NOT_8,
    NOT_8,
    ALL,
    ALL,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    MODULE,
    NOT_8,
    ALL,
    NOT_8,
    NOT_8,
    NOT_8,
    NOT_8,
    NOT_8,
    ALL,
};

static_assert(std::size(mainTable) == std::size(mainTypes));
}  // namespace

const SyntaxTableEntry* MiscBaseCommandTable::mainRows()
{
    return mainTable;
}

uint32_t MiscBaseCommandTable::mainRowCount()
{
    return static_cast<uint32_t>(std::size(mainTable));
}

const SyntaxTableEntry& MiscBaseCommandTable::loadStateRow()
{
    return loadState;
}

bool MiscBaseCommandTable::worksOn(int32_t token, int32_t coreType)
{
    if (coreType < 0 || coreType > 8)
        return false;
    const uint32_t typeBit = 1u << coreType;
    if (token == TOKEN_LOAD_STATE)
        return (ALL & typeBit) != 0;
    const int32_t row = token - TOKEN_FIRST;
    return row >= 0 && static_cast<size_t>(row) < std::size(mainTypes) && (mainTypes[row] & typeBit) != 0;
}
