/*
 * Supplies the command syntax of the remote lines to the parser and two settings to the parameter
 * handler. The rows in COMMANDS tie a syntax text to a token and to the process that receives it,
 * so the tokens here must agree with the numbers the receiving code expects. QTNProcess calls
 * registerAll in start phase 1, registerCommands in phase 2 and unregisterPulseLength while the
 * block ends.
 */
#include "QTNCommandTable.h"

#include "LibraryForm.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"

namespace
{
constexpr const char* OWNER = "QTNProcess";
constexpr const char* EVENTS = "EventController";
// Added to the tokens of the rows owned by QTNProcess. The rows for EventController and the
// parameter forms below carry their plain tokens.
constexpr int32_t O = COMMAND_TOKEN_OFFSET;
constexpr uint32_t CONTROL = 0x4000;
constexpr uint32_t STOPS = 0x1000;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t QUERY = 0x1;
// The occupancy of a parameter's set form.
constexpr uint32_t SETPOINT = 0x4;

// The six waits take three tokens in a row: start, stop, query. QTNWaits counts on this spacing:
// wait 2 ("WRSP") starts at 11507 + 2 * 3 = 11513. A row put between them, or a changed order,
// would send a command to the wrong wait.
const SyntaxTableEntry COMMANDS[] = {
    {"REMO:PULS <inout:remoteline><inout:Int_0_65535>", 11500 + O, OWNER, nullptr, CONTROL},
    {"REMO:LINE <inout:remoteline><inout:Int_0_1>", 11501 + O, OWNER, nullptr, CONTROL},
    {"REMO:PEAKTRIGGER:SENDSYNC <inout:Int_0_1>", 11506 + O, OWNER, nullptr, NON_OFFICIALS},
    {"WRMR <inout:int>", 11507 + O, OWNER, nullptr, CONTROL},
    {"STOP:WRMR", 11508 + O, OWNER, nullptr, STOPS},
    {"ACT:WRMR? <out:int>", 11509 + O, OWNER, nullptr, QUERY},
    {"WRSD <inout:int>", 11510 + O, OWNER, nullptr, CONTROL},
    {"STOP:WRSD", 11511 + O, OWNER, nullptr, STOPS},
    {"ACT:WRSD? <out:int>", 11512 + O, OWNER, nullptr, QUERY},
    {"WRSP <inout:int>", 11513 + O, OWNER, nullptr, CONTROL},
    {"STOP:WRSP", 11514 + O, OWNER, nullptr, STOPS},
    {"ACT:WRSP? <out:int>", 11515 + O, OWNER, nullptr, QUERY},
    {"WRST <inout:int>", 11516 + O, OWNER, nullptr, CONTROL},
    {"STOP:WRST", 11517 + O, OWNER, nullptr, STOPS},
    {"ACT:WRST? <out:int>", 11518 + O, OWNER, nullptr, QUERY},
    {"WRSR <inout:int>", 11519 + O, OWNER, nullptr, CONTROL},
    {"STOP:WRSR", 11520 + O, OWNER, nullptr, STOPS},
    {"ACT:WRSR? <out:int>", 11521 + O, OWNER, nullptr, QUERY},
    {"WRPR <inout:int>", 11522 + O, OWNER, nullptr, CONTROL},
    {"STOP:WRPR", 11523 + O, OWNER, nullptr, STOPS},
    {"ACT:WRPR? <out:int>", 11524 + O, OWNER, nullptr, QUERY},
    {"REMO:STOP", 11525, EVENTS, nullptr, CONTROL},
    {"REMO:PREP", 11526, EVENTS, nullptr, CONTROL},
    {"REMO:STCO", 11527, EVENTS, nullptr, CONTROL},
    {"QTN:~DELAY? <out:int><out:int><out:int>", 11528 + O, OWNER, nullptr, NON_OFFICIALS},
    {"REMO:STRT", 11529, EVENTS, nullptr, CONTROL},
};

using Description = ParameterDescription;
// A home entry is a complete set command, so its text must fit the set form of its description
// below.
const char* const PULSE_LENGTH_HOME[] = {"REMD 0.16"};
const char* const PEAK_CONFIG_HOME[] = {"REMO:PEAKTRIGGER:CONFIG 1"};

// Tokens 11502 to 11505 of the two parameters fill the gap that COMMANDS leaves between 11501 and
// 11506, so a new command must not take them.
const Description pulseLength = {Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
                                 {{Description::ROLE_SET, "REMD <inout:Fixed_0_4_2>", SETPOINT, 11502},
                                  {Description::ROLE_QUERY, "REMD? <out:Fixed_0_4_2>", QUERY, 11503},
                                  {},
                                  {}},
                                 2, PULSE_LENGTH_HOME};
const Description peakConfig = {
    Description::KIND_BASIC, Description::CATEGORY_HOME, 1, 0, 2,
    {{Description::ROLE_SET, "REMO:PEAKTRIGGER:CONFIG <inout:Int_1_4>", SETPOINT, 11504},
     {Description::ROLE_QUERY, "REMO:PEAKTRIGGER:CONFIG? <out:Int_1_4>", QUERY, 11505},
     {},
     {}},
    2, PEAK_CONFIG_HOME};
}  // namespace

// The descriptions are passed by address, which works because they are constants that last as long
// as the program.
void QTNCommandTable::registerAll(const char* owner)
{
    ParameterHandler::registerParameter(&pulseLength, owner, nullptr, false, -1);
    ParameterHandler::registerParameter(&peakConfig, owner, nullptr, false, -1);
}

void QTNCommandTable::unregisterPulseLength(const char* owner)
{
    ParameterHandler::unregisterParameter(&pulseLength, PULSE_LENGTH, owner);
}

void QTNCommandTable::registerCommands()
{
    // The count comes from the array itself, so a new row needs no other change here.
    Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
}
