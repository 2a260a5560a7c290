#include "State.h"

#include "EventController.h"
#include "EventControllerContext.h"
#include "StateChangeAction.h"
#include "StateEventSignal.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <atomic>
#include <stdexcept>

namespace
{
TraceScope stateScope("EventControllerStateSendStateEvents");
TraceScope syncsScope("EventControllerStateSendStateSyncs");

std::atomic<int32_t> nextStateId{1};

bool prepareAll(const std::vector<std::unique_ptr<StateChangeAction>>& actions, EventControllerContext& context)
{
    for (const auto& action : actions)
        if (!action->prepare(context))
            return false;
    return true;
}
}  // namespace

State::State(const std::string& name) : id(nextStateId++), name(name) {}

State::~State()
{
    for (SyncSignal* sync : stateSyncs)
        sync->free();
}

bool State::setConditions(int32_t kind, std::span<const int32_t> conditions)
{
    if (kind < allTrue || kind > oneFalse)
        return true;
    Mask& mask = masks[kind];
    for (int32_t condition : conditions)
    {
        if (condition == 0)
            break;
        if (condition < 0 || static_cast<size_t>(condition) >= CONDITION_COUNT)
            throw std::out_of_range("invalid bitset<N> position");
        mask.bits.set(static_cast<size_t>(condition));
        mask.inUse = true;
    }
    return true;
}

void State::addEntryAction(StateChangeAction* action)
{
    entryActions.emplace_back(action);
}

void State::addExitAction(StateChangeAction* action)
{
    exitActions.emplace_back(action);
}

void State::setStateEvent(int32_t number, int32_t parameter, bool onEntry)
{
    stateEventSet = true;
    stateEventNumber = number;
    stateEventParameter = parameter;
    sendOnEntry = onEntry;
}

void State::addStateSync(SyncSignal* sync)
{
    stateSyncs.push_back(sync);
}

bool State::matches(const Conditions& conditions, TraceScope* scope) const
{
    static const char* const LABELS[] = {"allT", "allF", "oneT", "oneF"};
    bool all = true;
    for (int32_t kind = allTrue; kind <= oneFalse; ++kind)
    {
        const Mask& mask = masks[kind];
        if (!mask.inUse)
            continue;
        const Conditions set = conditions & mask.bits;
        const bool holds = kind == allTrue    ? set == mask.bits
                           : kind == allFalse ? set.none()
                           : kind == oneTrue  ? set.any()
                                              : set != mask.bits;
        if (scope != nullptr)
            TRACE_STREAM(*scope, 3,
                         "EVTC: ----   " << LABELS[kind] << " " << conditionText(mask.bits) << (holds ? " TRUE" : " FALSE"));
        all = all && holds;
    }
    return all;
}

void State::runEntryActions(EventControllerContext& context)
{
    for (const auto& action : entryActions)
        action->execute(context);
    if (stateEventSet && sendOnEntry)
    {
        TRACE_PRINTF(stateScope, 2, "EVTC: send StateEventSignal (as entry action) ES%d %d", stateEventNumber,
                     stateEventParameter);
        EventController::sendEvent('S', stateEventNumber, stateEventParameter);
    }
}

void State::sendStateEvent(uint32_t socketId) const
{
    if (!stateEventSet)
        return;
    TRACE_PRINTF(stateScope, 2, "EVTC: send StateEventSignal ES%d %d", stateEventNumber, stateEventParameter);
    EventController::forwardEvent(new StateEventSignal(socketId, 'S', stateEventNumber, stateEventParameter));
}

void State::runExitActions(EventControllerContext& context)
{
    for (const auto& action : exitActions)
        action->execute(context);
}

bool State::prepareActions(EventControllerContext& context)
{
    return prepareAll(entryActions, context) && prepareAll(exitActions, context);
}

void State::sendStateSyncs()
{
    std::vector<SyncSignal*> waiting;
    waiting.swap(stateSyncs);
    for (SyncSignal* sync : waiting)
    {
        TRACE_PRINTF(syncsScope, 1, "EVTC: send SyncSignal stateSync of STA %s syncNo=%d", name.c_str(),
                     sync->getSyncNumber());
        sync->Send(0);
    }
}

void State::merge(State& other)
{
    if (other.userId != 0)
        userId = other.userId;
    for (auto& action : other.entryActions)
        entryActions.push_back(std::move(action));
    for (auto& action : other.exitActions)
        exitActions.push_back(std::move(action));
    other.entryActions.clear();
    other.exitActions.clear();
    if (other.stateEventSet)
        setStateEvent(other.stateEventNumber, other.stateEventParameter, other.sendOnEntry);
    for (int32_t kind = allTrue; kind <= oneFalse; ++kind)
    {
        if (!other.masks[kind].inUse)
            continue;
        masks[kind].bits |= other.masks[kind].bits;
        masks[kind].inUse = true;
    }
}

void State::dump(const char* prefix) const
{
    TRACE_FORCE_STREAM(prefix << "STA " << name << " id=" << id << (userId != 0 ? " userId=" + std::to_string(userId) : ""));
    const char* const maskTitles[4] = {"       allTrue: ", "       allFals: ", "       oneTrue: ", "       oneFals: "};
    for (int32_t kind = allTrue; kind <= oneFalse; ++kind)
    {
        if (!masks[kind].inUse)
            continue;
        std::string line = maskTitles[kind];
        for (size_t position = 1; position < CONDITION_COUNT; ++position)
            if (masks[kind].bits.test(position))
                line += " " + std::to_string(position);
        TRACE_FORCE_STREAM(line);
    }
    if (!entryActions.empty() || sendOnEntry)
    {
        std::string line = "       entryActions: ";
        for (const auto& action : entryActions)
            line += std::string(action->getTypeName()) + " ";
        if (sendOnEntry)
            line += "SendStateEvent";
        TRACE_FORCE_STREAM(line);
    }
    if (!exitActions.empty())
    {
        std::string line = "       exitActions:  ";
        for (const auto& action : exitActions)
            line += std::string(action->getTypeName()) + " ";
        TRACE_FORCE_STREAM(line);
    }
    if (stateEventSet)
        TRACE_FORCE_STREAM("       stateEvent: ES" << stateEventNumber << " " << stateEventParameter
                                                  << (sendOnEntry ? "   =entryAction" : ""));
    if (!stateSyncs.empty())
    {
        std::string line = "       stateSyncs: ";
        for (const SyncSignal* sync : stateSyncs)
            line += " " + std::to_string(sync->getSyncNumber());
        TRACE_FORCE_STREAM(line);
    }
}
