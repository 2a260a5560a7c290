#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class State;
class StateChangeAction;
class StateMachine;

// One state of a machine written as a table row: its conditions by kind (an empty list is not tested),
// its entry and exit actions (the state made takes them), its user id (the rank or status its owner reads
// back) and its state event with the event's parameter (none while the event is 0).
struct StateDefinition
{
    std::string name;
    std::initializer_list<int32_t> allTrue = {};
    std::initializer_list<int32_t> allFalse = {};
    std::initializer_list<int32_t> oneTrue = {};
    std::initializer_list<int32_t> oneFalse = {};
    std::initializer_list<StateChangeAction*> entry = {};
    std::initializer_list<StateChangeAction*> exit = {};
    int32_t userId = 0;
    int32_t stateEvent = 0;
    int32_t stateEventParameter = 0;

    State* make() const;
};

// A machine of the states in their order of priority.
StateMachine* makeStateMachine(const std::string& name, std::initializer_list<StateDefinition> states);
// Sends that machine to the event controller at controllerPid, which takes it.
void sendStateMachine(int32_t controllerPid, const std::string& name, std::initializer_list<StateDefinition> states);
