/*
 * Describes the commands of the analog input as constant tables: settings with a default as
 * ParameterDescription, the rest as plain SyntaxTableEntry rows. The helper parameter() pairs the
 * set and the query command of a setting, and PARAMETERS collects the results for parameters().
 * The three accessors return spans over static arrays, so nothing is copied and callers own
 * nothing. outputPin() goes the other way and maps a received set token to a pin through the same
 * GPO_TOKENS that built the GPO descriptions.
 */
#include "YevAnalogInTable.h"

#include "ParameterDescription.h"
#include "SyntaxTableEntry.h"

namespace
{
using namespace YevAnalogInTable;

constexpr const char* NAME = "YevAnalogIn";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t CONTROL = 0x4000;
constexpr uint32_t FORMAT = 2;
constexpr int32_t OUTPUT_COUNT = 8;
constexpr int32_t FIRST_OUTPUT_PIN = 8;

// Builds a setting from its set and query texts. The query token is always the set token plus one,
// so two settings need set tokens at least two apart: GPO0 takes TOKEN_GPO0 and TOKEN_GPO0 + 1,
// and GPO1 starts at TOKEN_GPO0 + 2. The defaults pointer is passed on as it is, hence the static
// arrays below.
constexpr ParameterDescription parameter(uint32_t category, const char* set, uint32_t setClass, int32_t token,
                                         const char* query, const char* const* defaults)
{
    return {ParameterDescription::KIND_BASIC,
            category,
            1,
            0,
            2,
            {{ParameterDescription::ROLE_SET, set, setClass, token},
             {ParameterDescription::ROLE_QUERY, query, QUERY, token + 1},
             {},
             {}},
            FORMAT,
            defaults};
}

const char* const PEAK_WIDTH_DEFAULT[] = {"PKWD 5"};
// Six values in the order of the six arguments of PDET:MODE. Each must lie in the range its
// placeholder names; the fifth, 1000, is the upper end of -1000 to 1000.
const char* const MODE_DEFAULT[] = {"PDET:MODE 0,5,5,5,1000,0"};
// One row per output, each an array of a single string, because parameter() takes a pointer to an
// array of strings and not one string.
const char* const GPO_DEFAULTS[OUTPUT_COUNT][1] = {{"PDET:GPO0 0"}, {"PDET:GPO1 0"}, {"PDET:GPO2 0"}, {"PDET:GPO3 0"},
                                                   {"PDET:GPO4 0"}, {"PDET:GPO5 0"}, {"PDET:GPO6 0"}, {"PDET:GPO7 0"}};
const char* const UNIT_DEFAULT[] = {"AIN:UNIT \"V\""};
const char* const RANGE_DEFAULT[] = {"AIN:RANG 0,1"};
const char* const STORE_DEFAULT[] = {"AIN:STORE 0"};

constexpr uint32_t HOME = ParameterDescription::CATEGORY_HOME;
constexpr uint32_t SYSTEM = ParameterDescription::CATEGORY_SYSTEM;
// The set tokens of GPO0 to GPO7.
constexpr int32_t GPO_TOKENS[OUTPUT_COUNT] = {TOKEN_GPO0,      TOKEN_GPO0 + 2, TOKEN_GPO0 + 4, TOKEN_GPO0 + 6,
                                              TOKEN_GPO4,      TOKEN_GPO5,     TOKEN_GPO6,     TOKEN_GPO7};

const ParameterDescription PEAK_WIDTH =
    parameter(HOME, "PKWD <inout:Int_-1_7>", HOME_VALUES, TOKEN_PEAK_WIDTH, "PKWD? <out:Int_-1_7>", PEAK_WIDTH_DEFAULT);
const ParameterDescription MODE = parameter(
    HOME,
    "PDET:MODE <inout:Int_0_3><inout:Fixed_0_10000_2><inout:Fixed_0_10000_2><inout:Fixed_-1000_1000_3>"
    "<inout:Fixed_-1000_1000_3><inout:Fixed_0_100000_1>",
    HOME_VALUES, TOKEN_MODE,
    "PDET:MODE? <out:Int_0_3><out:Fixed_0_10000_2><out:Fixed_0_10000_2><out:Fixed_-1000_1000_3>"
    "<out:Fixed_-1000_1000_3><out:Fixed_0_100000_1>",
    MODE_DEFAULT);
const ParameterDescription GPO[OUTPUT_COUNT] = {
    parameter(SYSTEM, "PDET:GPO0 <inout:Int_0_2>", CONTROL, GPO_TOKENS[0], "PDET:GPO0? <out:Int_0_2>", GPO_DEFAULTS[0]),
    parameter(SYSTEM, "PDET:GPO1 <inout:Int_0_2>", CONTROL, GPO_TOKENS[1], "PDET:GPO1? <out:Int_0_2>", GPO_DEFAULTS[1]),
    parameter(SYSTEM, "PDET:GPO2 <inout:Int_0_2>", CONTROL, GPO_TOKENS[2], "PDET:GPO2? <out:Int_0_2>", GPO_DEFAULTS[2]),
    parameter(SYSTEM, "PDET:GPO3 <inout:Int_0_2>", CONTROL, GPO_TOKENS[3], "PDET:GPO3? <out:Int_0_2>", GPO_DEFAULTS[3]),
    parameter(SYSTEM, "PDET:GPO4 <inout:Int_0_2>", CONTROL, GPO_TOKENS[4], "PDET:GPO4? <out:Int_0_2>", GPO_DEFAULTS[4]),
    parameter(SYSTEM, "PDET:GPO5 <inout:Int_0_2>", CONTROL, GPO_TOKENS[5], "PDET:GPO5? <out:Int_0_2>", GPO_DEFAULTS[5]),
    parameter(SYSTEM, "PDET:GPO6 <inout:Int_0_2>", CONTROL, GPO_TOKENS[6], "PDET:GPO6? <out:Int_0_2>", GPO_DEFAULTS[6]),
    parameter(SYSTEM, "PDET:GPO7 <inout:Int_0_2>", CONTROL, GPO_TOKENS[7], "PDET:GPO7? <out:Int_0_2>", GPO_DEFAULTS[7]),
};
const ParameterDescription UNIT =
    parameter(SYSTEM, "AIN:UNIT <inout:String_32>", SYSTEM_VARIABLES, TOKEN_UNIT, "AIN:UNIT? <out:String_32>", UNIT_DEFAULT);
const ParameterDescription RANGE =
    parameter(HOME, "AIN:RANG <inout:AnalogOutRange><inout:AnalogOutRange>", HOME_VALUES, TOKEN_RANGE,
              "AIN:RANG? <out:AnalogOutRange><out:AnalogOutRange>", RANGE_DEFAULT);
const ParameterDescription STORE =
    parameter(HOME, "AIN:STORE <inout:Int_0_3>", HOME_VALUES, TOKEN_STORE, "AIN:STORE? <out:Int_0_3>", STORE_DEFAULT);

// A setting missing from this list is not returned by parameters(), even if it is described above.
const ParameterDescription* const PARAMETERS[] = {&PEAK_WIDTH, &MODE,   &GPO[0], &GPO[1], &GPO[2], &GPO[3], &GPO[4],
                                                  &GPO[5],     &GPO[6], &GPO[7], &UNIT,   &RANGE,  &STORE};

const SyntaxTableEntry EVENT_ROWS[] = {
    {"PDET:EVNT <inout:Int_0_1>", TOKEN_EVENTS, NAME, nullptr, CONTROL},
    {"PDET:SYNC <inout:Int_0_2147483647><inout:Int_0_2147483647>", TOKEN_SYNC, NAME, nullptr, CONTROL},
    {"PDET:EVNT? <out:Int_0_1>", TOKEN_EVENTS_QUERY, NAME, nullptr, QUERY},
    {"PDET:SYNC? <out:Int_0_2147483647><out:Int_0_2147483647>", TOKEN_SYNC_QUERY, NAME, nullptr, QUERY},
};

const SyntaxTableEntry VALUE_ROWS[] = {
    {"~BYP <inout:Int_0_1>", TOKEN_BYPASS, NAME, nullptr, NON_OFFICIALS},
    {"~BYP? <out:Int_0_1>", TOKEN_BYPASS_QUERY, NAME, nullptr, NON_OFFICIALS},
    {"ACT:IN? <out:AnalogOutRange>", TOKEN_INPUT_QUERY, NAME, nullptr, QUERY},
    {"ACT:VIN? <out:Fixed_-1000_1000_3>", TOKEN_VOLTAGE_QUERY, NAME, nullptr, QUERY},
};
}  // namespace

std::span<const ParameterDescription* const> YevAnalogInTable::parameters()
{
    return PARAMETERS;
}

std::span<const SyntaxTableEntry> YevAnalogInTable::eventRows()
{
    return EVENT_ROWS;
}

std::span<const SyntaxTableEntry> YevAnalogInTable::valueRows()
{
    return VALUE_ROWS;
}

// Finds the pin of an output by its set token: TOKEN_GPO0 + 4 is entry 2 and gives pin 8 + 2 = 10.
// A token that is not in GPO_TOKENS, such as the query's TOKEN_GPO0 + 1, gives -1, so callers must
// check the result before using it as a pin.
int32_t YevAnalogInTable::outputPin(int32_t token)
{
    for (int32_t output = 0; output < OUTPUT_COUNT; ++output)
        if (GPO_TOKENS[output] == token)
            return FIRST_OUTPUT_PIN + output;
    return -1;
}
