#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class State;
class StateChangeAction;
class StateMachine;

// Writes the module's event-controller objects one registration signal each, sent to one controller in the
// order they are made, and the actions they carry.
class TorvilanEventRegistrar
{
public:
    using Actions = std::initializer_list<StateChangeAction*>;
    using Names = std::initializer_list<const char*>;

    explicit TorvilanEventRegistrar(int32_t pid) : pid(pid) {}

    // A rule: trigger; states that must be active; states that must not be; actions; a reply code (0: none)
    // and its acknowledgement.
    void rule(int32_t number, Names active, std::vector<const char*> inactive, Actions actions, int32_t replyCode = 0,
              int32_t ack = 0) const;
    void rule(int32_t number, Actions actions) const { rule(number, {}, {}, actions); }
    void machine(StateMachine* machine) const;
    // A command answered with the rank of the machine's current state.
    void ranks(int32_t token, const char* machineName) const;
    // A command (with that value as its first argument when value is 0 or more) that fires the trigger
    // and completes when the state is next entered (at once when state is empty).
    void command(int32_t token, int32_t value, int32_t number, const char* state) const;
    // Extra entry and exit actions of a state that exists already.
    void configure(State* state) const;

private:
    const int32_t pid;
};

// The actions the module's objects carry.
namespace TorvilanActions
{
StateChangeAction* trigger(int32_t number);
StateChangeAction* set(int32_t condition);
StateChangeAction* clear(int32_t condition);
// An internal event (type 'x') to the named process.
StateChangeAction* eventTo(const char* process, int32_t event, int32_t parameter = 0);
}  // namespace TorvilanActions
