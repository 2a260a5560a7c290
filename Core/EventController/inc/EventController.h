#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "Conditions.h"
#include "EventControllerContext.h"
#include "LibraryForm.h"
#include "Mutex.h"

class DiagBuffer;
class DirectActionSignal;
class EventSignal;
class GPInfoSignal;
class RuleBaseEntry;
class SigBase;
class State;
class StateMachine;
class StateMachineList;
class TokenActionRegistrationSignal;
class TokenActionSet;
class TotabSignal;
class TriggerSignal;

// The event controller of a block: the process "EventController", one per dynamic core, kept in a
// per-block map. It owns the block's conditions, rules, state machines and token actions. The block's
// processes register rules, machines, state configurations, condition sets and token actions during the
// start; the controller holds these (and every trigger, command and query) back until its hardware phase,
// takes and prepares them there, and from then on turns each trigger into condition changes, actions,
// state changes and events. Triggers and events of the block's processes reach it through the installed
// sender.
//
// Rules, machines and actions run on the controller's own thread, one trigger at a time; the static
// operations may be called from any thread, and the readers below take a snapshot under a lock.
class EventController : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 21;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The trigger that follows every error event.
    static constexpr int32_t TRIGGER_ERROR = 1;
    // Triggers kept; the oldest go first.
    static constexpr size_t MAX_KEPT_TRIGGERS = 1000;
    // The INIT phase in which the registrations sent so far are taken and prepared; later ones are
    // refused as fatal (token actions excepted).
    static constexpr int32_t PHASE_PREPARE = 3;
    // The INIT phase in which a core of type 6, 7 or 8 reports a cold start of its non-volatile memory.
    static constexpr int32_t PHASE_COLD_START = 6;
    // The event of a cold start ('V'); its parameter is the time of the first cold start reported.
    static constexpr int32_t EVENT_COLD_STARTED = 10210;
    // The query for the states of a machine that hold under the current conditions.
    static constexpr int32_t QUERY_REACHABLE_STATES = 12202;
    // The event command unit's requests: event EC10 while start-up is done, and the state events of the
    // current states for one socket.
    static constexpr int32_t REQUEST_STARTUP_STATE = 12200;
    static constexpr int32_t REQUEST_STATE_EVENTS = 12201;
    // "~EV?": the name and texts of an event number from the event catalogue.
    static constexpr int32_t TOKEN_EVENT_QUERY = COMMAND_TOKEN_OFFSET + 11633;
    // The query for the current state of a machine.
    static constexpr int32_t QUERY_CURRENT_STATE = 12203;
    // The condition that holds back event EC10: start-up is not done while it is set.
    static constexpr int32_t CONDITION_STARTING = 1;
    // The event that tells the controllers' connections that start-up is done.
    static constexpr int32_t EVENT_STARTUP_DONE = 10;

    EventController();
    ~EventController() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void onThreadEnd() override;


    // The triggers the controller has handled, oldest first.
    std::vector<int32_t> getTriggers() const;
    // The conditions after the last handled signal.
    Conditions getConditions() const;
    // The current state of the first machine of that name after the last handled signal; empty when none.
    std::string getCurrentStateName(const std::string& machineName) const;

    // The debug-shell dumps, forced trace lines: the true conditions, the machines whose names begin with
    // pattern, and the current state of every machine. Only on the controller's thread.
    void dumpConditions() const;
    void dumpStateMachine(const std::string& pattern) const;
    void dumpStates() const;

    // Queues a trigger of this controller, handled after the current one, before the next signal. Only
    // on the controller's thread.
    void pushInternalTrigger(int32_t trigger);

    // The controller of the calling block; null when it has none.
    static EventController* getInstance();
    // The pid of the calling block's controller; 0 when it has none.
    static int32_t getEventControllerPid();
    // Enters the controller as the calling block's ("Too many blocks" when the map is full).
    static void enter(EventController* controller);
    // Forgets the calling block's controller ("Block not found" when it has none).
    static void leave();

    // A trigger to the calling block's controller; nothing when the block has none.
    static void sendTrigger(int32_t number);
    // An event for all controllers, mode 0, through EventSignal::sendEvent.
    static void sendEvent(int32_t type, int32_t number, int32_t parameter);
    // An event for the controllers that controllerId and exclude select (0: all; excluded: all but it),
    // with the store mode for the ones that connect later, to the calling block's event target.
    static void sendEvent(int32_t type, int32_t number, int32_t parameter, int32_t controllerId, int32_t storeMode,
                          bool exclude);
    // Sends the event to the calling block's event target; frees it when the block has none.
    static void forwardEvent(EventSignal* event);
    // Installs the two send operations above as the process-wide send callbacks of EventSignal.
    static void installEventCallbacks();
    // Whether the calling block's non-volatile memory was created in this run. The hardware services
    // install it; without one no cold start is reported.
    using ColdStartQuery = bool (*)();
    static void setColdStartQuery(ColdStartQuery query);
    // An error event ('E') with number and parameter, then trigger 1.
    static void sendError(int32_t number, int32_t parameter);
    // Sets the conditions in the calling block's controller, one direct action each; the machines follow
    // at the next trigger. Nothing when the block has no controller.
    static void setConditions(std::initializer_list<int32_t> conditions);
    // Asks the calling block's controller which states of the machine hold now: the bit of each of its
    // first 32 states, and their names joined by ",". False when the block has no controller or no answer
    // came within timeoutMs (-1: no limit). Only from a process thread.
    // Also false, at once, before the registrations are taken and after DEINIT phase 4, on the
    // controller's own thread and on a thread that is not a process.
    static bool queryReachableStates(const std::string& machineName, int32_t timeoutMs, uint32_t& mask,
                                     std::string& names);
    // The current state of the machine of the calling block's controller; empty when it has no machine
    // of that name or no answer came within QUERY_BOUND_MS (and at once where queryReachableStates is
    // false at once).
    static std::string queryCurrentStateName(const std::string& machineName);
    static constexpr int32_t QUERY_BOUND_MS = 1000;

    // The pid of the calling block's event target (its "EvCuProcess"); 0 when it has none.
    static int32_t getEventTargetPid();
    // The pid of the block's event target; 0 when it has none.
    static int32_t getEventTargetPidOf(int32_t block);
    // Sends the signal to the calling block's controller; frees it when the block has none.
    static void sendSignalToEventController(SigBase* signal);

    // ORs value into the block's group word, creating it with 0 first.
    static void registerGroupMember(int32_t block, uint32_t value);
    // The block's group word; 0 when it has none.
    static uint32_t getGroupMembers(int32_t block);
    // ORs value into the word of the groups the block may send to, creating it with 0 first.
    static void registerGroupSender(int32_t block, uint32_t value);
    // Whether the calling block may send to one of the groups.
    static bool maySendToGroup(uint32_t group);
    // To every member block of the groups that has a controller, in ascending block order, the calling
    // block's own included. Sending to groups the block may not send to is fatal and sends nothing.
    static void sendTriggerToGroup(uint32_t group, int32_t trigger);
    static void sendEventToGroup(uint32_t group, int32_t type, int32_t number, int32_t parameter, int32_t controllerId,
                                 int32_t storeMode);
    // An error event ('E') to the groups, then trigger 1 to them.
    static void sendErrorToGroup(uint32_t group, int32_t number, int32_t parameter);
    // A clone of the signal to each member's controller, the signal freed; without the right to send,
    // the signal goes to the calling block's own controller instead.
    static void sendSignalToGroup(uint32_t group, SigBase* signal);

private:
    // A member block's controller and event target.
    struct Member
    {
        int32_t controller;
        int32_t eventTarget;
    };
    // The member blocks of the groups that have a controller, in ascending block order.
    static std::vector<Member> membersOf(uint32_t group);
    static void sendGroupEvent(uint32_t group, int32_t type, int32_t number, int32_t parameter, int32_t controllerId,
                               int32_t storeMode);

    // The synchronous request of the calling block's controller: its answer's object word and text.
    static bool query(int32_t value, const std::string& machineName, int32_t timeoutMs, int32_t& word,
                      std::string& text);
    void holdBackRegistrations();
    void prepareRegistrations();
    // COLD_STARTED, mode 2, when the block is a core of type 6, 7 or 8 whose non-volatile memory was
    // created in this run.
    static void reportColdStart();
    // Handles every queued signal of that class, without waiting.
    template <class Signal>
    void drainQueued();
    bool handleRegistration(SigBase* signal);
    // The panic of a registration after the registration phase.
    void lateRegistration(SigBase* signal, const char* what);
    void handleTokenActionRegistration(TokenActionRegistrationSignal* signal);
    void handleTotabSignal(TotabSignal* instruction);
    static void answerEventQuery(TotabSignal& instruction);
    void handleGPInfo(GPInfoSignal* request);
    void handleDirectAction(DirectActionSignal* signal);
    void doTriggerCalc(int32_t trigger, TotabSignal* instruction);
    void handleTrigger(int32_t trigger, TotabSignal* instruction);
    void fireToken(int32_t trigger, int32_t stateId, TotabSignal* instruction);
    void publish();

    Conditions conditions;
    // Read by the group sends of other blocks' threads.
    std::atomic<int32_t> eventTargetPid{0};
    std::vector<std::unique_ptr<RuleBaseEntry>> ruleBaseEntries;
    std::unique_ptr<StateMachineList> stateMachines;
    std::deque<int32_t> internalTriggers;
    std::map<int32_t, std::unique_ptr<TokenActionSet>> tokenActions;
    EventControllerContext context;
    // "EVCTR": every handled trigger; "EVCCH": every state change. From INIT phase 2 to DEINIT phase 5.
    std::unique_ptr<DiagBuffer> triggerDiag;
    std::unique_ptr<DiagBuffer> stateChangeDiag;
    bool registrationOpen = true;
    // From the end of the registrations until DEINIT phase 4; read by the queries of other threads.
    std::atomic<bool> running{false};

    mutable Mutex mutex;
    std::vector<int32_t> triggers GUARDED_BY(mutex);
    Conditions publishedConditions GUARDED_BY(mutex);
    std::vector<std::pair<const StateMachine*, const State*>> publishedStates GUARDED_BY(mutex);
};
