#include "EventController.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DirectActionSignal.h"
#include "EventCatalogue.h"
#include "EventControllerCommandTable.h"
#include "EventSignal.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateConfigSignal.h"
#include "StateMachine.h"
#include "StateMachineList.h"
#include "SyncSignal.h"
#include "TokenActionRegistrationSignal.h"
#include "TokenActionSet.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TriggerSignal.h"
#include "UserConds.h"
#include "UserCondsRegistrationSignal.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace
{
// The scopes of the controller's handlers, in this order.
TraceScope doTriggerCalcScope("EventControllerDoTriggerCalc");
TraceScope handleTriggerScope("EventControllerHandleTrigger");
TraceScope initialiseScope("EventControllerInitialise");
TraceScope directActionScope("EventControllerSigDirectAction");
TraceScope gpInfoScope("EventControllerSigGPInfo");
TraceScope initScope("EventControllerSigInit");
TraceScope rbeRegistrationScope("EventControllerSigRBERegistration");
TraceScope stmRegistrationScope("EventControllerSigSTMRegistration");
TraceScope stateConfigScope("EventControllerSigStateConfig");
TraceScope syncSignalScope("EventControllerSigSyncSignal");
TraceScope tokenActionRegistrationScope("EventControllerSigTokenActionRegistration");
TraceScope totabScope("EventControllerSigTotab");
TraceScope triggerScope("EventControllerSigTrigger");

struct Controllers
{
    std::mutex lock;
    BlockMap<EventController*> byBlock;
    // Per block: the groups it belongs to, and those it may send to.
    std::map<int32_t, uint32_t> groups;
    std::map<int32_t, uint32_t> senders;
};


Controllers& controllers()
{
    static Controllers all;
    return all;
}

std::atomic<EventController::ColdStartQuery> coldStartQuery{nullptr};

void toController(SigBase* signal)
{
    const int32_t pid = EventController::getEventControllerPid();
    if (pid == 0)
        signal->free();
    else
        OSUtil::Send(signal, pid);
}

// The ids of the states by name, for the preparation of rules.
RuleBaseEntry::StateResolver resolverOf(const StateMachineList& machines)
{
    return [&machines](const std::string& name) { return machines.findStateId(name); };
}

// The calling block may send to the groups; else the refusal "Not allowed to use
// EventController::<operation> from within this block GroupId<group> <what><number>".
bool allowedToSend(uint32_t group, const char* operation, const char* what, int32_t number)
{
    if (EventController::maySendToGroup(group))
        return true;
    const std::string text = TraceFormat("Not allowed to use EventController::%s from within this block GroupId%u %s%d",
                                         operation, group, what, number);
    PANIC(text.c_str());
    return false;
}
}  // namespace

EventController::EventController()
    : AppProcess("EventController", PRIORITY, STACK_SIZE, 1), stateMachines(std::make_unique<StateMachineList>())
{
    context.controller = this;
    context.conditions = &conditions;
    holdBackRegistrations();
}

EventController::~EventController() = default;

void EventController::holdBackRegistrations()
{
    setSignalFilter(-8, {static_cast<int>(TriggerSignal::classId()), static_cast<int>(TotabSignal::classId()),
                         static_cast<int>(GPInfoSignal::classId()),
                         static_cast<int>(TokenActionRegistrationSignal::classId()),
                         static_cast<int>(STMRegistrationSignal::classId()),
                         static_cast<int>(StateConfigSignal::classId()),
                         static_cast<int>(RBERegistrationSignal::classId()),
                         static_cast<int>(UserCondsRegistrationSignal::classId())});
}

void EventController::sigHandler(SigBase* signal)
{
    if (auto* trigger = signalCast<TriggerSignal>(signal))
    {
        TRACE_FLOW(triggerScope);
        TRACE_PRINTF(triggerScope, 2, "EVTC: rcvd TriggerSignal: trigger ID %d", trigger->getTrigger());
        doTriggerCalc(trigger->getTrigger(), nullptr);
        trigger->free();
    }
    else if (auto* instruction = signalCast<TotabSignal>(signal))
        handleTotabSignal(instruction);
    else if (auto* request = signalCast<GPInfoSignal>(signal))
        handleGPInfo(request);
    else if (auto* direct = signalCast<DirectActionSignal>(signal))
        handleDirectAction(direct);
    else if (auto* sync = signalCast<SyncSignal>(signal))
    {
        TRACE_FLOW(syncSignalScope);
        TRACE_PRINTF(syncSignalScope, 1, "EVTC: rcvd EventControllerSigSyncSignal");
        // Its own send delivers it to the process that waits for its number, or frees it.
        sync->Send(0);
        return;
    }
    else if (!handleRegistration(signal))
    {
        handleSystemSignal(signal);
        return;
    }
    publish();
}

void EventController::DefaultInitHandler(InitSignal* signal)
{
    TRACE_FLOW(initScope);
    TRACE_PRINTF(initScope, 1, "EVTC: rcvd InitSignal phase=%d", signal->getPhase());
    if (signal->getPhase() == 1)
        eventTargetPid = signal->getPid("EvCuProcess");
    else if (signal->getPhase() == 2)
    {
        triggerDiag = std::make_unique<DiagBuffer>("EVCTR", "%d");
        stateChangeDiag = std::make_unique<DiagBuffer>("EVCCH", "%s");
        StateMachine::registerStateChangeLog(stateChangeDiag.get());
        Parser::registerSyntaxList(EventControllerCommandTable::rowCount(), EventControllerCommandTable::rows());
    }
    else if (signal->getPhase() == PHASE_PREPARE)
        prepareRegistrations();
    else if (signal->getPhase() == PHASE_COLD_START)
        reportColdStart();
    AppProcess::DefaultInitHandler(signal);
}

void EventController::setColdStartQuery(ColdStartQuery query)
{
    coldStartQuery.store(query);
}

void EventController::reportColdStart()
{
    const int32_t type = CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
    const ColdStartQuery query = coldStartQuery.load();
    if (type < 6 || type > 8 || query == nullptr || !query())
        return;
    // Every controller of the program reports the time of the first report.
    static const uint32_t coldStartTime = static_cast<uint32_t>(OSUtil::GetTime());
    auto* event = new EventSignal('V', EVENT_COLD_STARTED, static_cast<int32_t>(coldStartTime), 0, false);
    event->setMode(2);
    EventSignal::send(event);
}

void EventController::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 4)
    {
        running = false;
        holdBackRegistrations();
    }
    else if (signal->getPhase() == 5)
    {
        triggerDiag.reset();
        if (stateChangeDiag)
            StateMachine::unregisterStateChangeLog();
        stateChangeDiag.reset();
        UserConds::destroy();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void EventController::onThreadEnd()
{
    tokenActions.clear();
    ruleBaseEntries.clear();
    stateMachines = std::make_unique<StateMachineList>();
    // Ended without its DEINIT phases: the block's machines must not write into the buffer that goes
    // with the controller.
    if (stateChangeDiag)
        StateMachine::unregisterStateChangeLog();
    stateChangeDiag.reset();
    triggerDiag.reset();
    {
        MutexLock guard(mutex);
        publishedStates.clear();
    }
    AppProcess::onThreadEnd();
}

template <class Signal>
void EventController::drainQueued()
{
    while (SignalHandle<Signal> queued = ReceiveSignal<Signal>(OSUtil::RECEIVE_NO_WAIT))
        handleRegistration(queued.release());
}

void EventController::prepareRegistrations()
{
    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: receive registration of UserConds");
    drainQueued<UserCondsRegistrationSignal>();
    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: receive registration of RBEs");
    drainQueued<RBERegistrationSignal>();
    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: receive registration of STMs");
    drainQueued<STMRegistrationSignal>();
    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: receive registration of StateConfigs");
    drainQueued<StateConfigSignal>();

    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: prepare RBEs (action prepare)");
    const RuleBaseEntry::StateResolver resolver = resolverOf(*stateMachines);
    for (const auto& entry : ruleBaseEntries)
        if (!entry->prepare(context, resolver))
            PANIC("EVC: error. call to RBEs prepare() failed.");
    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: prepare STMs (action prepare, inital state calculation");
    if (!stateMachines->prepare(context))
        PANIC("EVC: error. call to STMs prepare() failed.");

    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: receive registration of TokenActions");
    drainQueued<TokenActionRegistrationSignal>();
    registrationOpen = false;
    running = true;
    TRACE_PRINTF(initScope, 1, "EVTC: ---- phase INIT_HARDWARE: enable receive of all signals now");
    setSignalFilter(0, {});
    publish();
}

void EventController::lateRegistration(SigBase* signal, const char* what)
{
    if (registrationOpen)
        return;
    const std::string text = TraceFormat("EVC: %s after phase INIT_REGISTRATION from pid=0x%08x", what,
                                         static_cast<unsigned>(signal->getSender()));
    // Should the panic return, the registration is taken as a timely one, and prepared at once.
    PANIC(text.c_str());
}

bool EventController::handleRegistration(SigBase* signal)
{
    if (auto* entry = signalCast<RBERegistrationSignal>(signal))
    {
        TRACE_FLOW(rbeRegistrationScope);
        lateRegistration(signal, "registration of RBE");
        TRACE_PRINTF(rbeRegistrationScope, 1, "EVTC: rcvd RBERegistrationSignal");
        ruleBaseEntries.emplace_back(entry->take());
        entry->free();
        if (!registrationOpen && !ruleBaseEntries.back()->prepare(context, resolverOf(*stateMachines)))
            PANIC("EVC: error. call to RBEs prepare() failed.");
    }
    else if (auto* machine = signalCast<STMRegistrationSignal>(signal))
    {
        TRACE_FLOW(stmRegistrationScope);
        lateRegistration(signal, "registration of STM");
        StateMachine* taken = machine->take();
        machine->free();
        if (taken == nullptr)
            return true;
        TRACE_PRINTF(stmRegistrationScope, 1, "EVTC: rcvd STMRegistrationSignal for STM %s", taken->getName().c_str());
        if (!registrationOpen && !taken->prepareActions(context))
            PANIC("EVC: error. call to STMs prepare() failed.");
        taken->calculateState(context, StateMachine::ACTION_NONE);
        stateMachines->add(taken);
    }
    else if (auto* config = signalCast<StateConfigSignal>(signal))
    {
        TRACE_FLOW(stateConfigScope);
        lateRegistration(signal, "state-configuration/StateConfigSignal");
        std::unique_ptr<State> state(config->take());
        if (state && !registrationOpen && !state->prepareActions(context))
            PANIC("EVC: error. call to STMs prepare() failed.");
        if (state && config->getMode() == StateConfigSignal::MODE_MERGE)
        {
            TRACE_PRINTF(stateConfigScope, 1, "EVTC: rcvd StateConfigSignal for State %s", state->getName().c_str());
            stateMachines->configureState(context, *state);
        }
        else if (state)
        {
            TRACE_PRINTF(stateConfigScope, 1, "EVTC: rcvd StateConfigSignal for STM %s", config->getMachineName().c_str());
            stateMachines->configureStateMachine(config->getMachineName(), config->getBeforeName(), state.release());
        }
        config->free();
    }
    else if (auto* sets = signalCast<UserCondsRegistrationSignal>(signal))
    {
        lateRegistration(signal, "registration of UserConds");
        UserConds& table = UserConds::instance();
        if (table.getHandle(sets->getName()) == 0)
            table.createSet(sets->getName(), sets->getEntries(), sets->takeCallback(), sets->getEventIds());
        else if (sets->isIndexed())
            table.mergeOrCreate(sets->getName(), sets->getEntries());
        else
            table.append(sets->getName(), sets->getEntries());
        sets->free();
    }
    else if (auto* token = signalCast<TokenActionRegistrationSignal>(signal))
    {
        handleTokenActionRegistration(token);
        token->free();
    }
    else
        return false;
    return true;
}

void EventController::handleTokenActionRegistration(TokenActionRegistrationSignal* signal)
{
    TRACE_FLOW(tokenActionRegistrationScope);
    TRACE_PRINTF(tokenActionRegistrationScope, 1, "EVTC: rcvd TokenToTriggerRegSignal");
    if (signal->isTokenOnly() && signal->getStateMachineNames().empty())
        return;
    std::unique_ptr<TokenActionSet>& set = tokenActions[signal->getToken()];
    if (!set)
        set = std::make_unique<TokenActionSet>();
    if (!signal->isTokenOnly())
    {
        const int32_t stateId = signal->getStateName().empty() ? 0 : stateMachines->findStateId(signal->getStateName());
        set->addEntry(signal->getArgumentIndex(), signal->getArgumentValue(), signal->getTriggerFromCommandUnit(),
                      signal->getTriggerInternal(), stateId);
        return;
    }
    for (const std::string& name : signal->getStateMachineNames())
        set->addStateMachine(stateMachines->findStateMachineId(name));
}

void EventController::fireToken(int32_t trigger, int32_t stateId, TotabSignal* instruction)
{
    if (stateId != 0)
    {
        SyncSignal* sync = instruction->takeSyncSignal();
        if (!stateMachines->addStateSync(stateId, sync))
            sync->free();
        TRACE_PRINTF(totabScope, 1, "EVTC: ---- attached sync to state id=%d", stateId);
    }
    doTriggerCalc(trigger, instruction);
}

void EventController::handleTotabSignal(TotabSignal* instruction)
{
    TRACE_FLOW(totabScope);
    const int32_t token = instruction->getToken();
    TRACE_PRINTF(totabScope, 1, "EVTC: rcvd TotabSignal: token=%d keyw=%s", token, instruction->getMnemonic());
    const auto found = tokenActions.find(token);
    if (found != tokenActions.end())
    {
        const TokenActionSet& set = *found->second;
        const bool fromCommandUnit = instruction->isFromCommandUnit();
        TokenActionSet::Match match;
        if (set.match(-1, 0, fromCommandUnit, match))
        {
            TRACE_PRINTF(totabScope, 1, "EVTC: ---- token-to-trigger: tok=%d trig=%d", token, match.trigger);
            fireToken(match.trigger, match.stateId, instruction);
        }
        // Only the positions that an entry names are read, so that an optional argument left out is
        // never asked for.
        const int32_t last = std::min(set.highestArgumentIndex(), instruction->argCount() - 1);
        for (int32_t position = 0; position <= last; ++position)
        {
            if (!instruction->hasArg(static_cast<uint32_t>(position)))
                continue;
            const int32_t value = instruction->getInt(static_cast<uint32_t>(position), 0);
            if (!set.match(position, value, fromCommandUnit, match))
                continue;
            TRACE_PRINTF(totabScope, 1, "EVTC: ---- token-to-trigger: tok=%d condition=(arg%d==%d) trig=%d", token,
                         position, value, match.trigger);
            fireToken(match.trigger, match.stateId, instruction);
        }
        const std::vector<int32_t>& machines = set.getStateMachines();
        if (!machines.empty())
        {
            for (size_t place = 0; place < machines.size(); ++place)
                instruction->setInt(stateMachines->getCurrentStateUserId(machines[place]), static_cast<uint32_t>(place), 0);
            instruction->setAck(1);
        }
    }
    else if (token == TOKEN_EVENT_QUERY)
        answerEventQuery(*instruction);
    instruction->ReturnToSender();
}

void EventController::answerEventQuery(TotabSignal& instruction)
{
    const EventCatalogue::Row* row = EventCatalogue::find(instruction.getInt(0, 0));
    instruction.setStr(row != nullptr ? row->name : "", 1, 0);
    instruction.setStr(row != nullptr ? row->text : "", 2, 0);
    instruction.setStr(row != nullptr ? (std::string("EV_") + row->name).c_str() : "", 3, 0);
    instruction.setAck(1);
}

void EventController::handleGPInfo(GPInfoSignal* request)
{
    TRACE_FLOW(gpInfoScope);
    TRACE_PRINTF(gpInfoScope, 1, "EVTC: rcvd GPInfoSignal(request): sock=%d", request->getProcess());
    if (request->getValue() == QUERY_REACHABLE_STATES)
    {
        const StateMachine* machine = stateMachines->findMachine(request->getText());
        uint32_t mask = 0;
        std::string names;
        if (machine != nullptr)
        {
            mask = machine->queryReachableStates(conditions);
            const auto& states = machine->getStates();
            for (size_t place = 0; place < states.size() && place < 32; ++place)
            {
                if ((mask & (1u << place)) == 0)
                    continue;
                if (!names.empty())
                    names += ',';
                names += states[place]->getName();
            }
        }
        request->setProcess(static_cast<int32_t>(mask));
        request->setText(names);
    }
    else if (request->getValue() == REQUEST_STARTUP_STATE)
    {
        if (!conditions.test(CONDITION_STARTING))
            (new EventSignal('C', EVENT_STARTUP_DONE, 0, 0, false))->Send(eventTargetPid);
    }
    else if (request->getValue() == REQUEST_STATE_EVENTS)
        stateMachines->sendStateEvents(static_cast<uint32_t>(request->getProcess()));
    else if (request->getValue() == QUERY_CURRENT_STATE)
    {
        const StateMachine* machine = stateMachines->findMachine(request->getText());
        request->setText(machine != nullptr ? machine->getCurrentState()->getName() : std::string());
    }
    request->ReturnToSender();
}

void EventController::handleDirectAction(DirectActionSignal* signal)
{
    TRACE_FLOW(directActionScope);
    if (StateChangeAction* action = signal->getAction())
    {
        TRACE_PRINTF(directActionScope, 1, "EVTC: rcvd DirectActionSignal %s", action->getTypeName());
        action->execute(context);
        UserConds::instance().update(conditions);
    }
    signal->free();
}

void EventController::doTriggerCalc(int32_t trigger, TotabSignal* instruction)
{
    TRACE_FLOW(doTriggerCalcScope);
    handleTrigger(trigger, instruction);
    while (!internalTriggers.empty())
    {
        const int32_t next = internalTriggers.front();
        internalTriggers.pop_front();
        TRACE_PRINTF(doTriggerCalcScope, 2, "EVTC: rcvd INTERNAL Trigger: trigger ID %d", next);
        TRACE_PRINTF(doTriggerCalcScope, 1, "EVTC: ---- --------------- internal -----------------------");
        handleTrigger(next, nullptr);
        TRACE_PRINTF(doTriggerCalcScope, 1, "EVTC: ---- --------------- end internal --------------------");
    }
}

void EventController::handleTrigger(int32_t trigger, TotabSignal* instruction)
{
    TRACE_FLOW(handleTriggerScope);
    TRACE_PRINTF(handleTriggerScope, 1, "EVTC: ---- handle Trigger id=%d", trigger);
    {
        MutexLock guard(mutex);
        if (triggers.size() == MAX_KEPT_TRIGGERS)
            triggers.erase(triggers.begin());
        triggers.push_back(trigger);
    }
    if (triggerDiag)
        triggerDiag->enter(nullptr, trigger);
    if (instruction != nullptr)
    {
        instruction->setAck(1);
        instruction->setReplyCode(0);
    }
    const std::vector<State*>& current = stateMachines->getCurrentStates();
    for (const auto& entry : ruleBaseEntries)
    {
        if (entry->getTrigger() != trigger || !entry->check(current))
            continue;
        if (instruction != nullptr && entry->hasReply())
        {
            TRACE_PRINTF(handleTriggerScope, 2, "EVTC: ----       set totab's reply-info: %s%d",
                         entry->getAck() != 0 ? "RA " : "RE ", entry->getReplyCode());
            instruction->setAck(entry->getAck());
            instruction->setReplyCode(entry->getReplyCode());
        }
        entry->execute(context);
    }
    UserConds::instance().update(conditions);
    stateMachines->calculateStates(context, StateMachine::ACTION_ALL);
}

void EventController::pushInternalTrigger(int32_t trigger)
{
    internalTriggers.push_back(trigger);
}

void EventController::publish()
{
    MutexLock guard(mutex);
    publishedConditions = conditions;
    const auto& machines = stateMachines->getMachines();
    publishedStates.resize(machines.size());
    for (size_t place = 0; place < machines.size(); ++place)
        publishedStates[place] = {machines[place].get(), machines[place]->getCurrentState()};
}


std::vector<int32_t> EventController::getTriggers() const
{
    MutexLock guard(mutex);
    return triggers;
}

Conditions EventController::getConditions() const
{
    MutexLock guard(mutex);
    return publishedConditions;
}

std::string EventController::getCurrentStateName(const std::string& machineName) const
{
    MutexLock guard(mutex);
    for (const auto& [machine, state] : publishedStates)
        if (machine->getName() == machineName)
            return state->getName();
    return std::string();
}

EventController* EventController::getInstance()
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    return controllers().byBlock.Contains(block) ? controllers().byBlock.Get(block) : nullptr;
}

int32_t EventController::getEventControllerPid()
{
    const EventController* controller = getInstance();
    return controller != nullptr ? controller->GetPid() : 0;
}

void EventController::enter(EventController* controller)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().byBlock.Insert(OSUtil::GetCurrentBlock(), controller);
}

void EventController::leave()
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().byBlock.Remove(OSUtil::GetCurrentBlock());
}

void EventController::sendTrigger(int32_t number)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!controllers().byBlock.Contains(block))
        return;
    OSUtil::Send(new TriggerSignal(number), controllers().byBlock.Get(block)->GetPid());
}

void EventController::sendEvent(int32_t type, int32_t number, int32_t parameter)
{
    EventSignal::sendEvent(type, number, parameter, 0, 0, false);
}

void EventController::sendEvent(int32_t type, int32_t number, int32_t parameter, int32_t controllerId,
                                int32_t storeMode, bool exclude)
{
    auto* event = new EventSignal(type, number, parameter, controllerId, exclude);
    event->setMode(storeMode);
    forwardEvent(event);
}

void EventController::forwardEvent(EventSignal* event)
{
    // Pid 0 (no controller in the block) frees the event.
    event->Send(getEventTargetPid());
}

void EventController::installEventCallbacks()
{
    EventSignal::setSendEventHandlers(
        [](int32_t type, int32_t number, int32_t parameter, int32_t target, int32_t mode, bool exclude) -> uint8_t {
            sendEvent(type, number, parameter, target, mode, exclude);
            return 1;
        },
        &forwardEvent);
    EventSignal::setTargetLookup(&getEventTargetPidOf);
}

void EventController::sendError(int32_t number, int32_t parameter)
{
    sendEvent('E', number, parameter);
    sendTrigger(TRIGGER_ERROR);
}

void EventController::setConditions(std::initializer_list<int32_t> list)
{
    for (int32_t condition : list)
        toController(new DirectActionSignal(new SetCondition(condition)));
}

bool EventController::query(int32_t value, const std::string& machineName, int32_t timeoutMs, int32_t& word,
                            std::string& text)
{
    const EventController* controller = getInstance();
    if (controller == nullptr || !controller->running.load())
        return false;
    // The controller cannot answer itself, and only a process can wait for an answer.
    const int32_t pid = controller->GetPid();
    const int32_t caller = OSUtil::GetCurrentPid();
    if (caller < 0 || caller == pid)
        return false;
    SigBase* request = new GPInfoSignal(value, 0, machineName);
    if (OSUtil::SendSynchronousSignal(request, pid, nullptr, timeoutMs) != OSUtil::SYNC_RETURNED)
        return false;
    SignalHandle<GPInfoSignal> answer(static_cast<GPInfoSignal*>(request));
    word = answer->getProcess();
    text = answer->getText();
    return true;
}

bool EventController::queryReachableStates(const std::string& machineName, int32_t timeoutMs, uint32_t& mask,
                                           std::string& names)
{
    int32_t word = 0;
    std::string text;
    if (!query(QUERY_REACHABLE_STATES, machineName, timeoutMs, word, text))
        return false;
    mask = static_cast<uint32_t>(word);
    names = text;
    return true;
}

std::string EventController::queryCurrentStateName(const std::string& machineName)
{
    int32_t word = 0;
    std::string text;
    return query(QUERY_CURRENT_STATE, machineName, QUERY_BOUND_MS, word, text) ? text : std::string();
}

int32_t EventController::getEventTargetPid() { return getEventTargetPidOf(OSUtil::GetCurrentBlock()); }

int32_t EventController::getEventTargetPidOf(int32_t block)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    return controllers().byBlock.Contains(block) ? controllers().byBlock.Get(block)->eventTargetPid.load() : 0;
}

void EventController::sendSignalToEventController(SigBase* signal)
{
    toController(signal);
}

std::vector<EventController::Member> EventController::membersOf(uint32_t group)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    std::vector<Member> members;
    for (const auto& [block, groups] : controllers().groups)
    {
        if ((groups & group) == 0 || !controllers().byBlock.Contains(block))
            continue;
        const EventController* controller = controllers().byBlock.Get(block);
        members.push_back({controller->GetPid(), controller->eventTargetPid.load()});
    }
    return members;
}

void EventController::registerGroupMember(int32_t block, uint32_t value)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().groups[block] |= value;
}

uint32_t EventController::getGroupMembers(int32_t block)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    const auto found = controllers().groups.find(block);
    return found != controllers().groups.end() ? found->second : 0;
}

void EventController::registerGroupSender(int32_t block, uint32_t value)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().senders[block] |= value;
}

bool EventController::maySendToGroup(uint32_t group)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    const auto found = controllers().senders.find(OSUtil::GetCurrentBlock());
    return found != controllers().senders.end() && (found->second & group) != 0;
}

void EventController::sendTriggerToGroup(uint32_t group, int32_t trigger)
{
    if (!allowedToSend(group, "sendTriggerToGroup", "Trigger", trigger))
        return;
    for (const Member& member : membersOf(group))
        OSUtil::Send(new TriggerSignal(trigger), member.controller);
}

void EventController::sendEventToGroup(uint32_t group, int32_t type, int32_t number, int32_t parameter,
                                       int32_t controllerId, int32_t storeMode)
{
    if (!allowedToSend(group, "sendEventToGroup", "Event", number))
        return;
    sendGroupEvent(group, type, number, parameter, controllerId, storeMode);
}

void EventController::sendErrorToGroup(uint32_t group, int32_t number, int32_t parameter)
{
    if (!allowedToSend(group, "sendErrorToGroup", "Event", number))
        return;
    sendGroupEvent(group, 'E', number, parameter, 0, 0);
    for (const Member& member : membersOf(group))
        OSUtil::Send(new TriggerSignal(TRIGGER_ERROR), member.controller);
}

void EventController::sendGroupEvent(uint32_t group, int32_t type, int32_t number, int32_t parameter,
                                     int32_t controllerId, int32_t storeMode)
{
    for (const Member& member : membersOf(group))
    {
        auto* event = new EventSignal(type, number, parameter, controllerId, false);
        event->setMode(storeMode);
        // A block without event target frees the event.
        event->Send(member.eventTarget);
    }
}

void EventController::sendSignalToGroup(uint32_t group, SigBase* signal)
{
    if (!maySendToGroup(group))
    {
        sendSignalToEventController(signal);
        return;
    }
    const std::vector<Member> members = membersOf(group);
    std::vector<SigBase*> copies;
    for (size_t place = 0; place < members.size(); ++place)
    {
        SigBase* copy = signal->clone();
        if (copy == nullptr)
        {
            // A class without a factory has no clone: nothing is sent.
            const std::string text = TraceFormat("EventController::sendSignalToGroup: no clone of %s",
                                                 signal->getType().getName());
            for (SigBase* made : copies)
                made->free();
            signal->free();
            PANIC(text.c_str());
            return;
        }
        copies.push_back(copy);
    }
    for (size_t place = 0; place < members.size(); ++place)
        OSUtil::Send(copies[place], members[place].controller);
    signal->free();
}
