#include "MiscMainCommandTable.h"

#include "EventController.h"

#include <cstddef>

namespace
{
constexpr const char* OWNER = "DynamicMiscMain";

const SyntaxTableEntry mainTable[] = {
    {"ACT:FAN? [<inout:Int_0_5>] <out:Fixed_0_99999_2>", 14300, "FanHandler", nullptr, 1},
    {"~FAN [<inout:Int_0_5>] <inout:Fixed0_100_2>", 14301, "FanHandler", nullptr, 1024},
    {"~FAN? [<inout:Int_0_5>] <out:Fixed0_100_2>", 14302, "FanHandler", nullptr, 1024},
    {"~FAE [<inout:Int_0_5>] <inout:Int_0_1>", 14303, "FanHandler", nullptr, 1024},
    {"~FAE? [<inout:Int_0_5>] <out:Int_0_1>", 14304, "FanHandler", nullptr, 1024},
    {"~WEBS:ENABLE <inout:Int_0_1>", 14100, "StaticMiscMain", nullptr, 1024},
    {"~ITYP <inout:str>", 11600, OWNER, nullptr, 1024},
    {"INPR <inout:int>", 11602, OWNER, nullptr, 16384},
    {"INPR? <out:int>", 11603, OWNER, nullptr, 1},
    {"RUPR <inout:int>", 11604, OWNER, nullptr, 16384},
    {"RUPR? <out:int>", 11605, OWNER, nullptr, 1},
    {"POPR <inout:int>", 11606, OWNER, nullptr, 16384},
    {"POPR? <out:int>", 11607, OWNER, nullptr, 1},
    {"TYP1? <out:str>", 11608, OWNER, nullptr, 1},
    {"~ERR <inout:int>", 11609, OWNER, nullptr, 1024},
    {"~ERP <inout:Int_0_1>", 11610, OWNER, nullptr, 1024},
    {"~EV <inout:str><inout:Int_0_99999><inout:int>", 11611, OWNER, nullptr, 1024},
    {"ACT:LRDY? <out:Int32><out:Int32><out:Int32><out:Int32>", 11612, OWNER, nullptr, 1},
    {"ACT:~RDY? <out:str>", 11613, OWNER, nullptr, 1024},
    {"~ERR? <out:str>[<out:str>[<out:str>]]", 11614, "EvCuProcess", nullptr, 1024},
    {"FAM? <out:String_32>", 11615, OWNER, nullptr, 1},
    {"~srdy? <out:str>", 11616, OWNER, nullptr, 1024},
    {"CRDY <inout:Int_0_1>", 11619, OWNER, nullptr, 16384},
    {"CRDY? <out:Int_0_1>", 11620, OWNER, nullptr, 1},
    {"ACT:CRDY? <out:Int_-32k_32k>", 11621, OWNER, nullptr, 1},
    {"~rdy? <out:str>", 11622, OWNER, nullptr, 1024},
    {"ACT:NRDY? <out:Int32>", 11623, OWNER, nullptr, 1},
    {"ACT:STAT? <out:Int_-32k_32k><out:Int_-32k_32k><out:Int_-32k_32k><out:Int_-32k_32k><out:Int_-32k_32k>", 11624,
     "EventController", nullptr, 1},
    {"WCTR <inout:Fixed2_0_MAX>", 11625, OWNER, nullptr, 16384},
    {"ACT:WCTR? <out:Fixed2_0_MAX>", 11626, OWNER, nullptr, 1},
    {"STOP:WCTR", 11627, OWNER, nullptr, 4096},
    {"STAT? <out:str>", 11628, OWNER, nullptr, 1},
    {"ITYP? <out:str>", 11632, OWNER, nullptr, 1},
    {"~EV? <inout:Int_0_99999><out:str><out:str><out:str>", EventController::TOKEN_EVENT_QUERY, "EventController", nullptr, 1024},
    {"~TESTMODE <inout:Int_0_1>", 11634, OWNER, nullptr, 1024},
    {"ACT:SRDY? <out:Int32>", 11635, OWNER, nullptr, 1024},
    {"~SRY? <out:str>", 11636, OWNER, nullptr, 1024},
    {"~TESTMODE? <out:Int_0_1><out:Int_0_1>", 11637, OWNER, nullptr, 1024},
};

const SyntaxTableEntry boardTemperature = {"ACT:BTMP? <out:board_temperature>", 14600, OWNER, nullptr, 1};
const SyntaxTableEntry maintenance = {"DIAG:MTNC <inout:str>", 14200, OWNER, nullptr, 1048576};

// The parameters registered with the parameter handler: "REMC" of the event controller and the test
// parameter.
using Description = ParameterDescription;
const char* const REMOTE_CONFIG_HOME[] = {"REMC -1"};
const char* const TEST_PARAMETER_HOME[] = {"~TESTPAR1 42"};

const Description remoteConfig = {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
                                  {{Description::ROLE_SET, "REMC <inout:remote_config>", 0x4, 18400},
                                   {Description::ROLE_QUERY, "REMC? <out:remote_config>", 0x1, 18401},
                                   {},
                                   {}},
                                  2, REMOTE_CONFIG_HOME};
// The test parameter may stand in the time table: the parameter handler gives it its "AT:" commands.
const Description testParameter = {
    Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 1, 3,
    {{Description::ROLE_SET, "~TESTPAR1 <inout:Int_0_255>", 0x4, 14500},
     {Description::ROLE_QUERY, "~TESTPAR1? <out:Int_0_255>", 0x1, 14501},
     {Description::ROLE_ACTUAL, "ACT:~TESTPAR1? <out:Int_0_255>", 0x1, MiscMainCommandTable::TOKEN_ACT_TESTPAR1_QUERY},
     {}},
    2, TEST_PARAMETER_HOME};

template <size_t N>
constexpr uint32_t countOf(const SyntaxTableEntry (&)[N])
{
    return static_cast<uint32_t>(N);
}
}  // namespace

const SyntaxTableEntry* MiscMainCommandTable::mainRows()
{
    return mainTable;
}

uint32_t MiscMainCommandTable::mainRowCount()
{
    return countOf(mainTable);
}

const SyntaxTableEntry& MiscMainCommandTable::boardTemperatureRow()
{
    return boardTemperature;
}

const SyntaxTableEntry& MiscMainCommandTable::maintenanceRow()
{
    return maintenance;
}

const ParameterDescription& MiscMainCommandTable::remoteConfigParameter()
{
    return remoteConfig;
}

const ParameterDescription& MiscMainCommandTable::testModeParameter()
{
    return testParameter;
}
