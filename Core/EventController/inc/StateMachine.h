#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Conditions.h"

class DiagBuffer;
class State;
class SyncSignal;
struct EventControllerContext;

// A named state machine over the block's conditions: its states in evaluation order. The first state
// whose masks all hold becomes current; when none holds, the last one does. Built by module code, owned
// by the controller once registered; ids come from one program-wide counter.
class StateMachine
{
public:
    // What a state change runs: exit actions of the old state, entry actions and event of the new one.
    enum ActionMode : int32_t
    {
        ACTION_NONE = 0,
        ACTION_ENTRY = 1,
        ACTION_EXIT = 2,
        ACTION_ALL = 3,
    };

    explicit StateMachine(const std::string& name);
    // The calling block's change log, into which every state change of its machines enters
    // "old => new" ("Too many blocks" when the map is full); unregistering a block without one panics
    // "Block not found". Any thread; the controller registers in its start and unregisters in its end.
    static void registerStateChangeLog(DiagBuffer* log);
    static void unregisterStateChangeLog();
    virtual ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Appends; the machine owns the state. Answers true.
    bool addState(State* state);

    int32_t getId() const { return id; }
    const std::string& getName() const { return name; }
    // "-no state-" until the first calculation.
    State* getCurrentState() const { return currentState; }

    // ---- controller side ----

    // Chooses the state for the context's conditions, changes to it with mode and sends the chosen state's
    // waiting syncs; answers whether a state matched.
    bool calculateState(EventControllerContext& context, ActionMode mode);
    // Id of the machine's first state of that name; 0 when none.
    int32_t findStateId(const std::string& stateName) const;
    State* findState(int32_t stateId) const;
    State* findState(const std::string& stateName) const;
    // Inserts before the first state named beforeName, or at the end when it is empty or not found.
    void insertState(State* state, const std::string& beforeName);
    // Bit i for each of the first 32 states that holds under conditions.
    uint32_t queryReachableStates(const Conditions& conditions) const;
    const std::vector<std::unique_ptr<State>>& getStates() const { return states; }
    bool prepareActions(EventControllerContext& context);
    // The machine and its states as forced trace lines, the current state marked "*** ".
    void dump() const;

private:
    void changeState(State* newState, ActionMode mode, EventControllerContext& context);

    int32_t id;
    std::vector<std::unique_ptr<State>> states;
    State* currentState;
    std::string name;
};
