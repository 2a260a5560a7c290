#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Conditions.h"

class StateChangeAction;
class SyncSignal;
struct EventControllerContext;
class TraceScope;

// One state of a state machine: four condition masks (all true, all false, one true, one false; a mask
// no condition was put into is not tested), a status value (reported by token queries), an optional state
// event ('S', sent on entry when asked to), entry and exit actions, and the completion syncs of commands
// that wait for the state. Built by module code; owned by the controller once registered. Ids come from
// one program-wide counter that any thread may draw from.
class State
{
public:
    enum MaskKind : int32_t
    {
        allTrue = 0,
        allFalse = 1,
        oneTrue = 2,
        oneFalse = 3,
    };

    explicit State(const std::string& name);
    virtual ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Puts the conditions into the mask of kind (a kind other than 0 to 3 changes nothing); a 0 ends the
    // list; a number of 700 or more throws std::out_of_range. Answers true.
    bool setConditions(int32_t kind, std::span<const int32_t> conditions);
    bool setConditions(int32_t kind, std::initializer_list<int32_t> conditions)
    {
        return setConditions(kind, std::span<const int32_t>(conditions.begin(), conditions.size()));
    }

    // The status value (0 when not given).
    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }

    void addEntryAction(StateChangeAction* action);
    void addExitAction(StateChangeAction* action);
    // The state event 'S' number with parameter; sendOnEntry: sent whenever the state is entered.
    void setStateEvent(int32_t number, int32_t parameter, bool sendOnEntry);
    // The state owns the sync and sends it when its machine is next calculated into this state.
    void addStateSync(SyncSignal* sync);

    int32_t getId() const { return id; }
    const std::string& getName() const { return name; }

    // ---- controller side ----

    // Whether every mask in use holds under conditions; with a scope, each mask in use and whether it
    // holds are traced at level 3 of the asking operation's scope.
    bool matches(const Conditions& conditions, TraceScope* scope = nullptr) const;
    void runEntryActions(EventControllerContext& context);
    void runExitActions(EventControllerContext& context);
    bool prepareActions(EventControllerContext& context);
    void sendStateSyncs();
    // Sends the state's event, if it has one, for the one command-unit socket that asked for it.
    void sendStateEvent(uint32_t socketId) const;
    // The state as forced trace lines, the first one beginning with prefix.
    void dump(const char* prefix) const;
    // Takes over other's status value (when not 0), actions, state event and masks in use.
    void merge(State& other);

private:
    struct Mask
    {
        bool inUse = false;
        Conditions bits;
    };

    int32_t id;
    int32_t userId = 0;
    Mask masks[4];
    std::vector<std::unique_ptr<StateChangeAction>> entryActions;
    std::vector<std::unique_ptr<StateChangeAction>> exitActions;
    std::vector<SyncSignal*> stateSyncs;
    bool stateEventSet = false;
    bool sendOnEntry = false;
    int32_t stateEventNumber = 0;
    int32_t stateEventParameter = 0;
    std::string name;
};
