/*
 * Declares the sampler's command syntax as constant tables and registers it by two routes. Plain
 * commands go to the parser table by table, while parameters go one by one to the parameter
 * handler, each with a set form, a query form and a default. A row ties the command text to a
 * number, an owner process and an occupation class. The numbers are distinct across all tables and
 * the parameters, and a new row needs one that is still free.
 */
#include "SamplerSyntax.h"

#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"

namespace
{
// The same text as the process name in PelkoSamplerMain.cpp and the event target in
// SamplerRules.cpp. The three are separate constants, so a new process name has to be entered in
// each of them.
constexpr const char* OWNER = "PelkoSamplerMain";
// Owner of one row only, ACT:MIS?; the other rows and all parameters carry OWNER.
constexpr const char* EVENTS = "EventController";

// The occupation classes of the sampler's commands.
constexpr uint32_t QUERY = 0x1;
// Used by the set forms of the parameters; no row of the command tables carries it.
constexpr uint32_t SETPOINT = 0x4;
// Goes with the leading tilde: each row whose text starts with "~" has this class, and no other
// row has it. A new row should keep the two together.
constexpr uint32_t NON_OFFICIALS = 0x400;
// For commands without a tilde that are not queries, such as VALVE:POS, while its query VALVE:POS?
// is of class QUERY.
constexpr uint32_t CONTROL = 0x4000;

// An inout argument comes from the sender, an out argument is filled by the owner, and square
// brackets enclose what may be left out. Handlers reach arguments by position, so their order here
// is part of the contract with the main. For ~PS:TCNT:INC with the counter at 10 and an argument
// of 5, the main's handler reads 5 at index 0 and writes 15 at index 1. ~PS:TCNT may come without
// its argument, which is why that handler asks hasArg(0) before it takes a new value; it answers
// the counter either way.
const SyntaxTableEntry valvePumpRows[] = {
    {"~VALVE:DRIVEPRM <inout:int><inout:int><inout:int><inout:int><inout:int><inout:int><inout:int>", 19500, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:DRIVEPRM? <out:int><out:int><out:int><out:int><out:int><out:int><out:int>", 19501, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:ADJUST <inout:float>", 19502, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:ADJUST? <out:float>", 19503, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:DRIVETYPE <inout:int>", 19504, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:DRIVETYPE? <out:int>", 19505, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:CHANGE <inout:Int_0_1>", 19506, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:CHANGE? <out:Int_0_1>", 19507, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:DIAG? <out:str>", 19508, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:ANGLE <inout:float>", 19509, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:INIT", 19510, OWNER, nullptr, NON_OFFICIALS},
    {"~PS:TCNT [<inout:int>]", 19511, OWNER, nullptr, NON_OFFICIALS},
    {"~PS:TCNT:INC <inout:int><out:int>", 19512, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:ARM <inout:Int_0_1><inout:Int_0_1><inout:Int_0_1>", 19513, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:ARM? <out:Int_0_1><out:Int_0_1><out:Int_0_1>", 19514, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CAL_EM <inout:int>", 19515, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CAL_EM? <out:int>", 19516, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CAL_MV1 <inout:Fixed_0_10000_3>", 19517, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CAL_MV1? <out:Fixed_0_10000_3>", 19518, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CAL_MV2 <inout:Fixed_0_10000_3>", 19519, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CAL_MV2? <out:Fixed_0_10000_3>", 19520, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CHAN_PRM <inout:int><inout:float><inout:float><inout:float><inout:Int_0_1>", 19521, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CHAN_PRM? <inout:int><out:float><out:float><out:float><out:Int_0_1>", 19522, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_EM <inout:int>", 19523, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_EM? <out:int>", 19524, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_MV <inout:Fixed_0_10000_3>", 19525, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_MV? <out:Fixed_0_10000_3>", 19526, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_SENS <inout:int>", 19527, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_SENS? <out:int>", 19528, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_VD <inout:Fixed_0_10000_3>", 19529, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:CTRL_VD? <out:Fixed_0_10000_3>", 19530, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:LIGHT <inout:float><inout:float>", 19531, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:LIGHT? <out:float><out:float>", 19532, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:NE <inout:int><inout:int><inout:int><inout:float>", 19533, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:NE? <out:int><out:int><out:int><out:float>", 19534, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:PRMS:LOAD <inout:str>", 19535, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:PRMS:SAVE <inout:str>", 19536, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:PRMS? <out:str><out:str>", 19537, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:ADD <inout:int><inout:float><inout:float>", 19538, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:CHAN_PRM <inout:int><inout:int><inout:int><inout:int>", 19539, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:CLEAR <inout:int>", 19540, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:LOAD <inout:str>", 19541, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:SAVE <inout:str>", 19542, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:ON <inout:Int_0_1>", 19543, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:ON? <out:Int_0_1>", 19544, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM:PRM <inout:int><inout:float>", 19545, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:SIM? <out:str><out:str>", 19546, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:VOLDIST <inout:Fixed_0_10000_3>", 19547, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:BS:VOLDIST? <out:Fixed_0_10000_3>", 19548, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:CAL_REG <inout:int>", 19549, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:CAL_REG? <out:int>", 19550, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:DRAW <inout:int><inout:float><inout:float><inout:float>", 19551, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:EJECT <inout:int><inout:float><inout:float><inout:float>", 19552, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:DRAWC <inout:int><inout:float><inout:int>", 19553, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:EJECTC <inout:int><inout:float><inout:int>", 19554, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:VPT_CAL <inout:int><inout:int><inout:float><inout:float>", 19555, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:VPT_CAL? <inout:int><inout:int><out:float><out:float>", 19556, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:VPT_NOM <inout:int><inout:float>", 19557, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:VPT_NOM? <inout:int><out:float>", 19558, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:INIT <inout:int><inout:float>", 19559, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:TOINDEX <inout:int><inout:float>", 19560, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:TOOFFCOMPPOS <inout:int><inout:float><inout:float>", 19561, OWNER, nullptr, NON_OFFICIALS},
    {"~MD:DEADMOVETURBO <inout:float>", 19562, OWNER, nullptr, NON_OFFICIALS},
    {"~WASH:START <inout:Int_1_4><inout:Fixed_0_100000_1><inout:Int_-32k_32k>[<inout:Int_-1_1>]", 19563, OWNER, nullptr, NON_OFFICIALS},
    {"~WASH:STOP <inout:Int_1_4>", 19564, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:TYPE <inout:str>", 19565, OWNER, nullptr, NON_OFFICIALS},
    {"VALVE:TYPE? <out:str>", 19566, OWNER, nullptr, QUERY},
    {"~VALVE:ANGLE? <out:float>", 19567, OWNER, nullptr, NON_OFFICIALS},
    {"VALVE:MAINPASS", 19568, OWNER, nullptr, CONTROL},
    {"VALVE:BYPASS", 19569, OWNER, nullptr, CONTROL},
    {"VALVE:BLOCK", 19570, OWNER, nullptr, CONTROL},
    {"~VALVE:DEPRESS", 19571, OWNER, nullptr, NON_OFFICIALS},
    {"VALVE:POS? <out:int>", 19572, OWNER, nullptr, QUERY},
    {"VALVE:POS <inout:int>", 19573, OWNER, nullptr, CONTROL},
    {"~VALVE:POSGROUP <inout:int>", 19574, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:POSGROUP? <out:int>", 19575, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:DEPRESSPRM <inout:float><inout:float>", 19576, OWNER, nullptr, NON_OFFICIALS},
    {"~VALVE:DEPRESSPRM? <out:float><out:float>", 19577, OWNER, nullptr, NON_OFFICIALS},
};

// METER:EQT is not here because it is a parameter, with the numbers 19704 and 19705. A table of
// one row registers like the longer ones.
const SyntaxTableEntry meterRows[] = {
    {"METER:WEQT <inout:Int_0_1><inout:Fixed_0_100_1>", 20100, OWNER, nullptr, CONTROL},
};

// Queries only, so each argument is an out argument. The owner differs within the table: it is set
// row by row, and a row may name another process than its neighbours do. ACT:SAMPLE:VOL? uses the
// same argument type as the parameter SAMPLE:VOL, and ACT:SAMPLE:POS? the same five integers as
// SAMPLE:POS.
const SyntaxTableEntry actualRows[] = {
    {"ACT:MIS? <out:int>", 19600, EVENTS, nullptr, QUERY},
    {"ACT:SAMPLE:POS? <out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>", 19601, OWNER, nullptr, QUERY},
    {"ACT:SAMPLE:VOL? <out:Fixed2_0_MAX>", 19602, OWNER, nullptr, QUERY},
};

// No queries here: each row is a command of class CONTROL. SERVICE:NEEDLE:TO:POS takes five
// integers of the same types as SAMPLE:POS, whereas SERVICE:NEEDLE:TO:REFVIAL takes three, so the
// arguments of one cannot simply be passed on to the other.
const SyntaxTableEntry serviceRows[] = {
    {"SERVICE:NEEDLE:TO:POS <inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647>", 20200, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:ZAXIS:POS <inout:Fixed_-1000_1000_3>", 20201, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:HOME", 20202, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:WASTE", 20203, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:WASH", 20204, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:SOLVENT", 20205, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:SAMPLE", 20206, OWNER, nullptr, CONTROL},
    {"SERVICE:SV:SOLVENT <inout:Int_0_1><inout:Int_0_1>", 20207, OWNER, nullptr, CONTROL},
    {"SERVICE:SV:PUTONE <inout:Int_0_1><inout:Int_0_1><inout:Int_0_1><inout:Int_0_1>", 20208, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:REFVIAL <inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647>", 20209, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:ZAXIS:POSREL <inout:Fixed_-1000_1000_3>", 20210, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:ZAXIS:BTMSNS <inout:Int_0_1><inout:Fixed_-1000_1000_3><inout:Fixed_-1000_1000_3><inout:Fixed_-1000_1000_3>", 20211, OWNER, nullptr, CONTROL},
    {"SERVICE:NEEDLE:TO:SERVICE", 20212, OWNER, nullptr, CONTROL},
};

// The first two are sent by the sequencer lists: -2 issues SAMPLE:INJ:MODEQ, then SAMPLE:STATE 1
// and at its end SAMPLE:STATE 0, and -51 issues SAMPLE:STATE 2. A changed text here has to be
// changed in those lists too. ~IPRG is a command of its own beside the parameter IPRG, told apart
// by the tilde and by number, 20002 against 19700. Its single pair of brackets encloses both
// arguments, so they are given together or not at all.
const SyntaxTableEntry stateRows[] = {
    {"SAMPLE:STATE <inout:Int_0_2>", 20000, OWNER, nullptr, CONTROL},
    {"SAMPLE:INJ:MODEQ", 20001, OWNER, nullptr, CONTROL},
    {"~IPRG [<inout:Int_0_1><inout:int>]", 20002, OWNER, nullptr, NON_OFFICIALS},
};

// Each set command is followed by its query with the same argument types, inout in the one and out
// in the other. A change to the arguments of one half has to be made in the other as well.
const SyntaxTableEntry sampleRows[] = {
    {"SAMPLE:NAME <inout:String_100>", 19800, OWNER, nullptr, CONTROL},
    {"SAMPLE:NAME? <out:String_100>", 19801, OWNER, nullptr, QUERY},
    {"SAMPLE:POS <inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647><inout:Int_0_2147483647>", 19802, OWNER, nullptr, CONTROL},
    {"SAMPLE:POS? <out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>", 19803, OWNER, nullptr, QUERY},
};

using Description = ParameterDescription;
constexpr uint32_t PARAMETER_FORMAT = 2;
// A default is a complete command line, so its keyword has to match the parameter's set form and
// its value has to fit that form's type. The -4 is the number of the default injection program
// that SamplerLists writes; renumbering that list means changing this text as well.
const char* const PROGRAM_DEFAULT[] = {"IPRG -4"};
const char* const VOLUME_DEFAULT[] = {"SAMPLE:VOL 500"};
const char* const EQUILIBRATION_DEFAULT[] = {"METER:EQT 1.2"};
const char* const MISSING_VIAL_DEFAULT[] = {"MIVI 0"};

// Each description has places for four roles: set and query are filled, and the two empty braces
// leave the others value-initialised. Set and query use the same argument type, so a value that
// can be set can also be answered. Each form has its own number, the query's being one higher, as
// with 19702 and 19703 for SAMPLE:VOL. MIVI stands apart from the other three by its system
// category and its numbers 19900 and 19901.
const Description parameters[] = {
    {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
     {{Description::ROLE_SET, "IPRG <inout:Int_-32k_32k>", SETPOINT, 19700},
      {Description::ROLE_QUERY, "IPRG? <out:Int_-32k_32k>", QUERY, 19701},
      {},
      {}},
     PARAMETER_FORMAT, PROGRAM_DEFAULT},
    {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
     {{Description::ROLE_SET, "SAMPLE:VOL <inout:Fixed2_0_MAX>", SETPOINT, 19702},
      {Description::ROLE_QUERY, "SAMPLE:VOL? <out:Fixed2_0_MAX>", QUERY, 19703},
      {},
      {}},
     PARAMETER_FORMAT, VOLUME_DEFAULT},
    {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
     {{Description::ROLE_SET, "METER:EQT <inout:Fixed_0_100000_1>", SETPOINT, 19704},
      {Description::ROLE_QUERY, "METER:EQT? <out:Fixed_0_100000_1>", QUERY, 19705},
      {},
      {}},
     PARAMETER_FORMAT, EQUILIBRATION_DEFAULT},
    {Description::KIND_BASIC, Description::CATEGORY_SYSTEM, 1, 0, 2,
     {{Description::ROLE_SET, "MIVI <inout:Int_0_1>", SETPOINT, 19900},
      {Description::ROLE_QUERY, "MIVI? <out:Int_0_1>", QUERY, 19901},
      {},
      {}},
     PARAMETER_FORMAT, MISSING_VIAL_DEFAULT},
};

// Taking the table by reference to an array keeps its length in the type, so the count passed on
// cannot disagree with the rows: N is 78 for valvePumpRows and 1 for meterRows. A plain pointer
// would lose the length.
template <size_t N>
void registerList(const SyntaxTableEntry (&rows)[N])
{
    Parser::registerSyntaxList(static_cast<uint32_t>(N), rows);
}
}  // namespace

// Hands over each table with a call of its own. Rows added to a table are registered without
// further change, but a new table stays unknown to the parser until it gets a call here.
void SamplerSyntax::registerCommands()
{
    registerList(valvePumpRows);
    registerList(meterRows);
    registerList(actualRows);
    registerList(serviceRows);
    registerList(stateRows);
    registerList(sampleRows);
}

void SamplerSyntax::registerParameters()
{
    // The handler is given the address of the table's element. The table has static storage, so
    // that address stays valid while the registration waits in the handler's queue; a description
    // built on the stack would be gone by then. The loop variable has to remain a reference for
    // the same reason, since a copy would end with each pass.
    for (const Description& parameter : parameters)
        ParameterHandler::registerParameter(&parameter, OWNER, OWNER, false, -1);
}
