#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Definitions for a block's event controller as tables: plain descriptions of actions, states, machines,
// rules, tokens, filters and not-ready conditions, which SystemStmSender turns into the controller's
// registrations. The system definition and the modules' own definitions are written this way.
namespace SystemStm
{
// One action of a state or rule.
struct Action
{
    enum Kind
    {
        SET_CONDITION,
        CLEAR_CONDITION,
        HOST_EVENT,
        INTERNAL_EVENT,
        INTERNAL_TRIGGER,
        DIRECT_FUNCTION,
    };
    Kind kind;
    // The condition, the trigger or the event number.
    int32_t number = 0;
    // A host event's type character and parameter.
    char type = 0;
    int32_t parameter = 0;
    // An internal event's receiver.
    const char* process = nullptr;
    void (*function)() = nullptr;
};

inline Action set(int32_t condition) { return {Action::SET_CONDITION, condition}; }
inline Action clear(int32_t condition) { return {Action::CLEAR_CONDITION, condition}; }
inline Action hostEvent(char type, int32_t number, int32_t parameter = 0)
{
    return {Action::HOST_EVENT, number, type, parameter};
}
// Every internal event of the definition has type 'x' and parameter 0.
inline Action internalEvent(const char* process, int32_t number)
{
    return {Action::INTERNAL_EVENT, number, 'x', 0, process};
}
inline Action trigger(int32_t number) { return {Action::INTERNAL_TRIGGER, number}; }
inline Action call(void (*function)()) { return {Action::DIRECT_FUNCTION, 0, 0, 0, nullptr, function}; }

using Actions = std::vector<Action>;
using Numbers = std::vector<int32_t>;
using Names = std::vector<std::string>;

// A state: masks not given are not tested; stateEvent 0: none.
struct StateDef
{
    std::string name{};
    Numbers allTrue{};
    Numbers allFalse{};
    Numbers oneTrue{};
    int32_t value = 0;
    int32_t stateEvent = 0;
    Actions entry{};
    Actions exit{};
};

// A machine with its states in evaluation order; the last is the default.
struct MachineDef
{
    std::string name{};
    std::vector<StateDef> states{};
};

// A rule; replyCode 0: no reply.
struct RuleDef
{
    int32_t trigger = 0;
    Names trueStates{};
    Names falseStates{};
    Actions actions{};
    int32_t ack = 0;
    int32_t replyCode = 0;
};

// A command token that fires a trigger; with a completion state the command completes when that state
// is next entered; filtered: only when argument 0 has the value.
struct TokenDef
{
    int32_t token;
    int32_t trigger;
    std::string completionState{};
    bool filtered = false;
    int32_t argument = 0;
};

// A command token answered with the status values of the machines' current states.
struct QueryDef
{
    int32_t token;
    Names machines{};
};

// A filter that refuses a start while its condition is set.
struct FilterDef
{
    std::string name{};
    int32_t condition;
    int32_t replyCode;
    int32_t eventNumber;
    bool permanent;
};

// A member of the not-ready set.
struct NotReadyDef
{
    uint32_t index;
    uint32_t condition;
    std::string name{};
    int32_t position;
};

// The not-ready set: its record buffer (name, line header), the four events of its 32-bit words and
// its members.
struct NotReadySetDef
{
    std::string name{};
    std::string buffer{};
    std::string bufferHeader{};
    std::array<int32_t, 4> events{};
    std::vector<NotReadyDef> members{};
};

using Machines = std::vector<MachineDef>;
using Rules = std::vector<RuleDef>;
using Tokens = std::vector<TokenDef>;
}  // namespace SystemStm
