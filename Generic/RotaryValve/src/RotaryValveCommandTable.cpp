/*
 * Builds the command tables of three valve indexes and hands them to the parameter handler and the
 * parser. For each index, build() combines the valve's tokens, prefix and process names into
 * parameter records and syntax rows, and all() holds the three results. The register and
 * unregister functions only pass on pointers into these tables. That is why texts and default
 * lists live in containers that never move or drop an entry, and why the tables must not change
 * once built.
 */
#include "RotaryValveCommandTable.h"

#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "PositionClusterClient.h"
#include "PressureLimitCluster.h"
#include "RotaryValveTokens.h"
#include "SyntaxTableEntry.h"

#include <array>
#include <deque>
#include <memory>

namespace
{
constexpr const char* PROCESS_NAMES[] = {"RotaryValve", "RotaryValve1", "RotaryValve2"};
constexpr const char* PREFIXES[] = {"", "VLV1:", "VLV2:"};
constexpr const char* EVENT_CONTROLLER = "EventController";

// Each class is a single bit, and every row built here carries exactly one of them.
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t OTHERS = 0x2;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr uint32_t METHOD_HANDLING = 0x20;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t CONTROL = 0x4000;
// Marks a token that a valve does not have; the row that would use it is left out.
constexpr int32_t NONE = -1;

using Description = ParameterDescription;

// The texts the tables point to, kept for the program's life.
std::deque<std::string>& texts()
{
    // A deque does not move its elements when it grows at the end, so the character pointers
    // handed out stay valid. In a vector, growth would move the strings and leave pointers to
    // short ones dangling.
    static std::deque<std::string> storage;
    return storage;
}

const char* keep(const std::string& text)
{
    // Each call stores a new copy, even of a text that is already there.
    return texts().emplace_back(text).c_str();
}

// A one-line default list that the tables point to.
const char* const* keepDefault(const char* line)
{
    // The one-element array has to match the defaultCount of 1 that parameter() sets, and its
    // address must stay valid as more lists are added.
    static std::deque<std::array<const char*, 1>> lists;
    return lists.emplace_back(std::array<const char*, 1>{line}).data();
}

// The syntax with the valve's prefix after a leading "ACT:".
const char* withPrefix(int32_t v, const std::string& syntax)
{
    // For index 1, "ACT:COPA?" becomes "ACT:VLV1:COPA?" while "WST" becomes "VLV1:WST". The search
    // starts at position 0 and can match only there, so an "ACT:" further inside the text is left
    // alone.
    const std::string act = "ACT:";
    if (syntax.rfind(act, 0) == 0)
        return keep(act + PREFIXES[v] + syntax.substr(act.size()));
    return keep(PREFIXES[v] + syntax);
}

// The records are held by pointer so that their addresses stay the same while the vector grows;
// the parameter handler is given these addresses. The first element of valve has to be POS,
// because registration and positionParameter() pick it by its place.
struct ValveParameters
{
    std::vector<std::unique_ptr<Description>> valve;
    std::array<std::unique_ptr<Description>, 2> cluster;
    std::unique_ptr<Description> partners;
    std::vector<SyntaxTableEntry> syntax;
};

// A parameter of a set and a query form (and an actual-value query) with its default instruction.
std::unique_ptr<Description> parameter(int32_t v, const std::string& key, const std::string& argument,
                                       uint32_t setClass, int32_t setToken, int32_t queryToken,
                                       const std::string& defaultValue, int32_t actualToken = NONE)
{
    // Index 1, key APOS and default 0 give the set form "VLV1:APOS <inout:RotaryValvePosition>",
    // the query form "VLV1:APOS? <out:RotaryValvePosition>" and the default line "VLV1:APOS 0". An
    // actual-value token adds a third row and makes the parameter time-tableable; of the
    // parameters built here only POS passes one.
    auto description = std::make_unique<Description>();
    description->kind = Description::KIND_BASIC;
    description->category = Description::CATEGORY_HOME;
    description->defaultCount = 1;
    description->timeTableable = actualToken != NONE ? 1 : 0;
    description->rowCount = actualToken != NONE ? 3 : 2;
    description->rows[0] = {Description::ROLE_SET, withPrefix(v, key + " <inout:" + argument + ">"), setClass, setToken};
    description->rows[1] = {Description::ROLE_QUERY, withPrefix(v, key + "? <out:" + argument + ">"), QUERY, queryToken};
    if (actualToken != NONE)
        description->rows[2] = {Description::ROLE_ACTUAL, withPrefix(v, "ACT:" + key + "? <out:" + argument + ">"),
                                QUERY, actualToken};
    description->format = 2;
    description->factoryDefaults = keepDefault(withPrefix(v, key + " " + defaultValue));
    return description;
}

// A program parameter: first position, wait time and second position.
std::unique_ptr<Description> program(int32_t v, const std::string& key, uint32_t setClass, int32_t setToken,
                                     int32_t queryToken)
{
    // Tokens, classes and the default "0,0.0,0" come from parameter(). The single-argument syntax
    // it creates does not fit three values, so both rows get a new text afterwards.
    auto description = parameter(v, key, "int", setClass, setToken, queryToken, "0,0.0,0");
    description->rows[0].syntax = withPrefix(v, key + " <inout:int><inout:Fixed_0_Max_2><inout:int>");
    description->rows[1].syntax = withPrefix(v, key + "? <out:int><out:Fixed_0_Max_2><out:int>");
    return description;
}

// The valve's own list has seven single parameters, sixteen names, sixteen pressure values and two
// programs, 41 in all. The cluster and partner parameters are kept apart because they are
// registered by separate functions, each with its own owner.
ValveParameters build(int32_t v)
{
    const RotaryValveTokens& t = RotaryValveTokens::forIndex(v);
    const char* valve = PROCESS_NAMES[v];
    const char* cluster = PressureLimitCluster::processName(v);
    ValveParameters p;
    p.valve.push_back(parameter(v, "POS", "RotaryValvePosition", HOME_VALUES, t.posSet, t.posQuery, "1", t.actPos));
    p.valve.push_back(parameter(v, "APOS", "RotaryValvePosition", HOME_VALUES, t.aposSet, t.aposQuery, "0"));
    p.valve.push_back(parameter(v, "RPOS", "RotaryValvePosition", HOME_VALUES, t.rposSet, t.rposQuery, "0"));
    p.valve.push_back(parameter(v, "HPOS", "RotaryValvePosition", HOME_VALUES, t.hposSet, t.hposQuery, "0"));
    p.valve.push_back(parameter(v, "RHPO", "RotaryValvePosition", HOME_VALUES, t.rhpoSet, t.rhpoQuery, "0"));
    p.valve.push_back(parameter(v, "COPA", "RotaryValvePath", HOME_VALUES, t.copaSet, t.copaQuery, "1"));
    p.valve.push_back(
        parameter(v, "PLFS", "Int_0_2000", v == 1 ? OTHERS : SYSTEM_VARIABLES, t.plfsSet, t.plfsQuery, "400"));
    for (int32_t n = 1; n <= 16; ++n)
        p.valve.push_back(parameter(v, "POS:NAME" + std::to_string(n), "String_20",
                                    v == 0 ? SYSTEM_VARIABLES : HOME_VALUES, RotaryValveTokens::posNameSet(v, n),
                                    RotaryValveTokens::posNameQuery(v, n), "\"\""));
    for (int32_t n = 1; n <= 16; ++n)
        p.valve.push_back(parameter(v, "PLFP" + std::to_string(n), "Int_0_2000", SYSTEM_VARIABLES,
                                    RotaryValveTokens::plfpSet(v, n), RotaryValveTokens::plfpQuery(v, n), "0"));
    p.valve.push_back(program(v, "VINJ", HOME_VALUES, t.vinjSet, t.vinjQuery));
    p.valve.push_back(program(v, "VLOD", v == 2 ? METHOD_HANDLING : HOME_VALUES, t.vlodSet, t.vlodQuery));
    p.cluster[0] = parameter(v, "PVC", "Int_0_1", SYSTEM_VARIABLES, t.pvcSet, t.pvcQuery, "0");
    p.cluster[1] = parameter(v, "DPLP", "String_100", SYSTEM_VARIABLES, t.dplpSet, t.dplpQuery, "\"AUTO\"");
    p.partners = parameter(v, "DVPM", "String_100", SYSTEM_VARIABLES, t.dvpmSet, t.dvpmQuery, "\"\"");

    // The row takes the prefix of the valve being built, and its owner is the name of the process
    // that the command belongs to: the valve, its pressure cluster, its position client or the
    // event controller.
    auto row = [&](const std::string& syntax, int32_t token, const char* owner, uint32_t mask) {
        p.syntax.push_back({withPrefix(v, syntax), token, owner, nullptr, mask});
    };
    row("ACT:VNLL? <out:Int_0_2>", t.vnll, EVENT_CONTROLLER, QUERY);
    row("~DRVI <inout:Int_0_1>", t.drvi, valve, NON_OFFICIALS);
    row("SYPO? <inout:Int_1_2147483647...>", t.sypo, valve, QUERY);
    row("DPOS <inout:RotaryValvePosition>", t.dpos, valve, HOME_VALUES);
    row("VINJ:BPAS", t.vinjBpas, valve, OTHERS);
    row("ACT:VINJ:WAIT? <out:Fixed_Min_Max_2><out:Fixed_Min_Max_2>", t.vinjWaitQuery, valve, QUERY);
    row("VINJ:MPAS", t.vinjMpas, valve, OTHERS);
    row("VINJ:WAIT", t.vinjWait, valve, OTHERS);
    row("VLOD:BPAS", t.vlodBpas, valve, OTHERS);
    row("VLOD:MPAS", t.vlodMpas, valve, OTHERS);
    row("VLOD:WAIT", t.vlodWait, valve, OTHERS);
    row("ACT:VLOD:WAIT? <out:Fixed_Min_Max_2><out:Fixed_Min_Max_2>", t.vlodWaitQuery, valve, QUERY);
    row("ACT:COPA? <out:RotaryValvePath>", t.actCopa, valve, QUERY);
    row("COPA:USE <inout:Int_0_1>", t.copaUse, valve, CONTROL);
    row("COPA:MAP <inout:str>", t.copaMap, valve, CONTROL);
    row("COPA:MAP? <out:str>", t.copaMapQuery, valve, QUERY);
    row("COPA:USE? <out:Int_0_1>", t.copaUseQuery, valve, QUERY);
    row("WTME <inout:Fixed_0_100000_3>", t.wtme, valve, NON_OFFICIALS);
    row("WST", t.wst, valve, NON_OFFICIALS);
    row("WTME? <out:Fixed_0_100_3>", t.wtmeQuery, valve, QUERY);
    if (v == 0)
        row("~POS <inout:int>", t.tildePos, valve, NON_OFFICIALS);
    if (v == 1)
    {
        row("~POS <inout:int>", t.tildePos, valve, NON_OFFICIALS);
        // The second valve's service command rides on the first valve's list.
        const RotaryValveTokens& second = RotaryValveTokens::forIndex(2);
        // The row is added directly because row() would put the prefix of index 1 in front. Token,
        // prefix and process name are those of index 2, so the command is known to the parser only
        // once the list of index 1 is registered.
        p.syntax.push_back({keep(std::string(PREFIXES[2]) + "~POS <inout:int>"), second.tildePos, PROCESS_NAMES[2],
                            nullptr, NON_OFFICIALS});
    }
    row("PPLP? <out:String_255>", t.pplp, cluster, QUERY);
    row("LPLP? <out:String_255>", t.lplp, cluster, QUERY);
    row("~PLMT <inout:int><inout:int>", t.plmt, cluster, NON_OFFICIALS);
    // The three lists share 31 rows. "~POS" adds one for index 0 and two for index 1, and this row
    // is added wherever its token exists, which fits the sizes 33, 34 and 31 given in the header.
    if (t.plds != NONE)
        row("~PLDS <inout:Int_0_1>", t.plds, cluster, NON_OFFICIALS);
    const char* client = PositionClusterClient::processName(v);
    row("PVPM? <out:String_255>", t.pvpm, client, QUERY);
    row("LVPM? <out:String_255>", t.lvpm, client, QUERY);
    row("~SWER", t.swer, valve, NON_OFFICIALS);
    row("ACT:LCKR? <out:String_32>", t.lckr, valve, QUERY);
    row("RLOC? <out:Int_0_1>", t.rlocQuery, EVENT_CONTROLLER, QUERY);
    row("RLOC <inout:Int_0_1>", t.rloc, EVENT_CONTROLLER, CONTROL);
    // Index 0 takes the sync mode alone, from 0 to 6. The other two take 0 to 3 and a second
    // number, which is why the valve checks whether argument 1 is present.
    row(v == 0 ? "TOSY <inout:Int_0_6>" : "TOSY <inout:Int_0_3><inout:int>", t.tosy, valve, OTHERS);
    row("TOSY? [<out:int>] [<out:int>] [<inout:int><inout:int><inout:int><inout:int><inout:int><inout:int>]",
        t.tosyQuery, valve, QUERY);
    return p;
}

// The tables are created on the first call and kept until the program ends. A static initialiser
// elsewhere that calls in here early therefore still finds them complete.
const std::array<ValveParameters, 3>& all()
{
    static const std::array<ValveParameters, 3> tables = {build(0), build(1), build(2)};
    return tables;
}

// Built before main, so that no thread builds them.
const bool built = (all(), true);
}  // namespace

namespace RotaryValveCommandTable
{
const char* valveProcessName(int32_t valveIndex)
{
    return PROCESS_NAMES[valveIndex];
}

const char* prefix(int32_t valveIndex)
{
    return PREFIXES[valveIndex];
}

// POS is registered with the owner as third argument and the flag set, the others without; the
// loop therefore starts at 1.
void registerValveParameters(int32_t valveIndex, const char* owner)
{
    const auto& valve = all()[static_cast<size_t>(valveIndex)].valve;
    ParameterHandler::registerParameter(valve.front().get(), owner, owner, true, -1);
    for (size_t i = 1; i < valve.size(); ++i)
        ParameterHandler::registerParameter(valve[i].get(), owner, nullptr, false, -1);
}

void unregisterValveParameters(int32_t valveIndex, const char* owner)
{
    // A parameter is identified by its set token, which is in row 0 of every record, together with
    // the owner name used at registration.
    for (const auto& description : all()[static_cast<size_t>(valveIndex)].valve)
        ParameterHandler::unregisterParameter(description.get(), description->rows[0].token, owner);
}

const ParameterDescription* positionParameter(int32_t valveIndex)
{
    // The returned record belongs to the tables and must not be deleted by the caller.
    return all()[static_cast<size_t>(valveIndex)].valve.front().get();
}

void registerClusterParameters(int32_t valveIndex, const char* owner)
{
    for (const auto& description : all()[static_cast<size_t>(valveIndex)].cluster)
        ParameterHandler::registerParameter(description.get(), owner, nullptr, false, -1);
}

void unregisterClusterParameters(int32_t valveIndex, const char* owner)
{
    for (const auto& description : all()[static_cast<size_t>(valveIndex)].cluster)
        ParameterHandler::unregisterParameter(description.get(), description->rows[0].token, owner);
}

void registerPartnerParameter(int32_t valveIndex, const char* owner)
{
    ParameterHandler::registerParameter(all()[static_cast<size_t>(valveIndex)].partners.get(), owner, nullptr, false, -1);
}

void unregisterPartnerParameter(int32_t valveIndex, const char* owner)
{
    const Description* description = all()[static_cast<size_t>(valveIndex)].partners.get();
    ParameterHandler::unregisterParameter(description, description->rows[0].token, owner);
}

void registerSyntaxList(int32_t valveIndex)
{
    // The parser receives a pointer to the rows themselves, which holds because the vector no
    // longer grows after build().
    const auto& rows = all()[static_cast<size_t>(valveIndex)].syntax;
    Parser::registerSyntaxList(static_cast<uint32_t>(rows.size()), rows.data());
}

size_t syntaxListSize(int32_t valveIndex)
{
    return all()[static_cast<size_t>(valveIndex)].syntax.size();
}

std::vector<std::string> defaultInstructions(int32_t valveIndex)
{
    // For index 1 the list runs from "VLV1:POS 1" to "AT:VLV1:POS:DEL". The last entry is put
    // together by hand, since withPrefix() only knows "ACT:" as a leading part.
    const std::string p = PREFIXES[valveIndex];
    return {p + "POS 1", p + "COPA 1", p + "APOS 0", p + "RPOS 0", p + "HPOS 0", p + "RHPO 0", "AT:" + p + "POS:DEL"};
}
}  // namespace RotaryValveCommandTable
