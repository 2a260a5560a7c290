#include "StateMachine.h"

#include "BlockMap/BlockMap.h"
#include "DiagBuffer.h"
#include "EventControllerContext.h"
#include "OSUtilProcessInfo.h"
#include "State.h"
#include "Trace.h"
#include "TraceForced.h"

#include <atomic>
#include <mutex>

namespace
{
TraceScope changeScope("EventControllerStateMachineChangeState");
TraceScope calculateScope("EventControllerStateMachineCalculateState");
TraceScope reachableScope("EventControllerStateMachineQueryReachable");

const char* modeText(StateMachine::ActionMode mode)
{
    return mode == StateMachine::ACTION_NONE ? "ACTION_NONE" : "ACTION_ENTRY/EXIT/ALL";
}

std::atomic<int32_t> nextMachineId{1};

// Every machine's current state until its first calculation, and the state of a machine without states.
State& noState()
{
    static State none("-no state-");
    return none;
}
}  // namespace

StateMachine::StateMachine(const std::string& name) : id(nextMachineId++), currentState(&noState()), name(name) {}

StateMachine::~StateMachine() = default;

bool StateMachine::addState(State* state)
{
    states.emplace_back(state);
    return true;
}

bool StateMachine::calculateState(EventControllerContext& context, ActionMode mode)
{
    const Conditions& conditions = *context.conditions;
    TRACE_STREAM(calculateScope, 3, "EVTC: ----  calculateState for STM=" << name << " action-mode=" << modeText(mode));
    TRACE_STREAM(calculateScope, 3, "EVTC: ----  cond " << conditionText(conditions));
    State* chosen = states.empty() ? &noState() : states.back().get();
    bool matched = false;
    for (const auto& state : states)
    {
        TRACE_STREAM(calculateScope, 3,
                     "EVTC: ----  checkState(name=" << state->getName() << " id=" << state->getId() << ")");
        if (state->matches(conditions, &calculateScope))
        {
            TRACE_STREAM(calculateScope, 3, "EVTC: ====         state result is TRUE");
            chosen = state.get();
            matched = true;
            break;
        }
    }
    if (chosen != currentState)
        changeState(chosen, mode, context);
    else
        TRACE_STREAM(calculateScope, 3, "EVTC: ----  no statechange, stay in state=" << chosen->getName());
    TRACE_STREAM(calculateScope, 3, "");
    // The shared "-no state-" never holds syncs; it is left alone, since every controller's thread sees it.
    if (currentState != &noState())
        currentState->sendStateSyncs();
    return matched;
}

namespace
{
struct ChangeLogs
{
    std::mutex lock;
    BlockMap<DiagBuffer*> byBlock;
};

ChangeLogs& changeLogs()
{
    static ChangeLogs logs;
    return logs;
}
}  // namespace

void StateMachine::registerStateChangeLog(DiagBuffer* log)
{
    std::lock_guard<std::mutex> guard(changeLogs().lock);
    changeLogs().byBlock.Insert(OSUtil::GetCurrentBlock(), log);
}

void StateMachine::unregisterStateChangeLog()
{
    std::lock_guard<std::mutex> guard(changeLogs().lock);
    changeLogs().byBlock.Remove(OSUtil::GetCurrentBlock());
}

void StateMachine::changeState(State* newState, ActionMode mode, EventControllerContext& context)
{
    TRACE_PRINTF(changeScope, 1, "EVTC: ----  STATECHANGE STM %s: %s (%d) ==> %s (%d)", name.c_str(),
                 currentState->getName().c_str(), currentState->getId(), newState->getName().c_str(), newState->getId());
    if (mode == ACTION_EXIT || mode == ACTION_ALL)
        currentState->runExitActions(context);
    if (mode == ACTION_ENTRY || mode == ACTION_ALL)
        newState->runEntryActions(context);
    {
        std::lock_guard<std::mutex> guard(changeLogs().lock);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (changeLogs().byBlock.Contains(block))
            changeLogs().byBlock.Get(block)->enter("%s => %s", currentState->getName().c_str(), newState->getName().c_str());
    }
    currentState = newState;
}

int32_t StateMachine::findStateId(const std::string& stateName) const
{
    const State* state = findState(stateName);
    return state != nullptr ? state->getId() : 0;
}

State* StateMachine::findState(int32_t stateId) const
{
    for (const auto& state : states)
        if (state->getId() == stateId)
            return state.get();
    return nullptr;
}

State* StateMachine::findState(const std::string& stateName) const
{
    for (const auto& state : states)
        if (state->getName() == stateName)
            return state.get();
    return nullptr;
}

void StateMachine::insertState(State* state, const std::string& beforeName)
{
    auto place = states.end();
    if (!beforeName.empty())
    {
        for (auto it = states.begin(); it != states.end(); ++it)
        {
            if ((*it)->getName() == beforeName)
            {
                place = it;
                break;
            }
        }
    }
    states.emplace(place, state);
}

uint32_t StateMachine::queryReachableStates(const Conditions& conditions) const
{
    TRACE_STREAM(reachableScope, 3, "EVTC: ----  queryReachableStates for STM=" << name);
    TRACE_STREAM(reachableScope, 3, "EVTC: ----  cond " << conditionText(conditions));
    uint32_t mask = 0;
    for (size_t place = 0; place < states.size() && place < 32; ++place)
    {
        const State& state = *states[place];
        TRACE_STREAM(reachableScope, 3, "EVTC: ----  queryState(name=" << state.getName() << " id=" << state.getId() << ")");
        const bool reachable = state.matches(conditions, &reachableScope);
        TRACE_STREAM(reachableScope, 3,
                     (reachable ? "EVTC: ====         state is reachable" : "EVTC: ====         state is not reachable"));
        if (reachable)
            mask |= 1u << place;
    }
    return mask;
}

bool StateMachine::prepareActions(EventControllerContext& context)
{
    for (const auto& state : states)
        if (!state->prepareActions(context))
            return false;
    return true;
}

void StateMachine::dump() const
{
    TRACE_FORCE_STREAM("STM " << name << " id=" << id << ":");
    for (const auto& state : states)
        state->dump(state.get() == currentState ? "*** " : "    ");
}
