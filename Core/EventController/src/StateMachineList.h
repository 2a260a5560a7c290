#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Conditions.h"
#include "StateMachine.h"

class State;
class SyncSignal;
struct EventControllerContext;

// The registered machines of one controller in registration order and, beside them, the current state
// recorded for each at the last calculation, which the rules test. Used on the controller's thread only.
class StateMachineList
{
public:
    StateMachineList();
    ~StateMachineList();

    // Appends the machine (already calculated) and records its current state.
    void add(StateMachine* machine);
    // Prepares every action of every state (entry, then exit), then calculates every machine without
    // actions; false at the first action that fails.
    bool prepare(EventControllerContext& context);
    void calculateStates(EventControllerContext& context, StateMachine::ActionMode mode);
    // Merges the state into the first machine's state of the same name and recalculates that machine
    // without actions; nothing when no machine has the name. The caller keeps the state.
    void configureState(EventControllerContext& context, State& state);
    // Inserts the state into the first machine of that name before beforeName (null: at the end); the
    // state is deleted when no machine has the name.
    void configureStateMachine(const std::string& machineName, const char* beforeName, State* state);

    // The state event of every machine's current state, for the socket.
    void sendStateEvents(uint32_t socketId) const;

    // Every machine whose name begins with pattern (one trailing "*" dropped; empty: all), each followed
    // by a line of 64 "-"; forced trace lines.
    void dumpStateMachines(const std::string& pattern) const;
    // One forced line per machine with its current state.
    void dumpCurrentStates() const;

    int32_t findStateMachineId(const std::string& name) const;
    int32_t findStateId(const std::string& name) const;
    int32_t getCurrentStateUserId(int32_t machineId) const;
    // Gives the sync to the machine that has the state; false (the caller keeps it) when none has it.
    bool addStateSync(int32_t stateId, SyncSignal* sync);
    const StateMachine* findMachine(const std::string& name) const;

    const std::vector<State*>& getCurrentStates() const { return currentStates; }
    const std::vector<std::unique_ptr<StateMachine>>& getMachines() const { return machines; }

private:
    std::vector<std::unique_ptr<StateMachine>> machines;
    std::vector<State*> currentStates;
};
