#include "StateMachineList.h"

#include "EventControllerContext.h"
#include "State.h"
#include "Trace.h"
#include "TraceForced.h"

namespace
{
TraceScope listScope("EventControllerStateMachineListCalculateStates");
TraceScope stateEventsScope("EventControllerStateMachineListSendStateEvents");
}  // namespace

StateMachineList::StateMachineList() = default;

StateMachineList::~StateMachineList() = default;

void StateMachineList::add(StateMachine* machine)
{
    machines.emplace_back(machine);
    currentStates.push_back(machine->getCurrentState());
}

bool StateMachineList::prepare(EventControllerContext& context)
{
    for (const auto& machine : machines)
        if (!machine->prepareActions(context))
            return false;
    calculateStates(context, StateMachine::ACTION_NONE);
    return true;
}

void StateMachineList::calculateStates(EventControllerContext& context, StateMachine::ActionMode mode)
{
    TRACE_PRINTF(listScope, 1, "EVTC: .... Calculate states ....");
    for (size_t place = 0; place < machines.size(); ++place)
    {
        machines[place]->calculateState(context, mode);
        currentStates[place] = machines[place]->getCurrentState();
    }
    TRACE_PRINTF(listScope, 1, "EVTC: .... end Calculate states ....");
}

void StateMachineList::sendStateEvents(uint32_t socketId) const
{
    TRACE_PRINTF(stateEventsScope, 2, "EVTC: .... send StateEvents ....");
    for (const State* state : currentStates)
        if (state != nullptr)
            state->sendStateEvent(socketId);
    TRACE_PRINTF(stateEventsScope, 2, "EVTC: .... end send StateEvents ....");
}

void StateMachineList::configureState(EventControllerContext& context, State& state)
{
    for (size_t place = 0; place < machines.size(); ++place)
    {
        State* registered = machines[place]->findState(state.getName());
        if (registered == nullptr)
            continue;
        registered->merge(state);
        machines[place]->calculateState(context, StateMachine::ACTION_NONE);
        currentStates[place] = machines[place]->getCurrentState();
        return;
    }
}

void StateMachineList::configureStateMachine(const std::string& machineName, const char* beforeName, State* state)
{
    for (const auto& machine : machines)
    {
        if (machine->getName() == machineName)
        {
            machine->insertState(state, beforeName != nullptr ? beforeName : "");
            return;
        }
    }
    delete state;
}

int32_t StateMachineList::findStateMachineId(const std::string& name) const
{
    const StateMachine* machine = findMachine(name);
    return machine != nullptr ? machine->getId() : 0;
}

int32_t StateMachineList::findStateId(const std::string& name) const
{
    for (const auto& machine : machines)
        if (const int32_t id = machine->findStateId(name))
            return id;
    return 0;
}

int32_t StateMachineList::getCurrentStateUserId(int32_t machineId) const
{
    for (size_t place = 0; place < machines.size(); ++place)
        if (machines[place]->getId() == machineId)
            return currentStates[place]->getUserId();
    return 0;
}

bool StateMachineList::addStateSync(int32_t stateId, SyncSignal* sync)
{
    for (const auto& machine : machines)
    {
        if (State* state = machine->findState(stateId))
        {
            state->addStateSync(sync);
            return true;
        }
    }
    return false;
}

const StateMachine* StateMachineList::findMachine(const std::string& name) const
{
    for (const auto& machine : machines)
        if (machine->getName() == name)
            return machine.get();
    return nullptr;
}

void StateMachineList::dumpStateMachines(const std::string& pattern) const
{
    std::string prefix = pattern;
    if (!prefix.empty() && prefix.back() == '*')
        prefix.pop_back();
    for (const auto& machine : machines)
    {
        if (machine->getName().rfind(prefix, 0) != 0)
            continue;
        machine->dump();
        TRACE_FORCE_STREAM(std::string(64, '-'));
    }
}

void StateMachineList::dumpCurrentStates() const
{
    for (size_t place = 0; place < machines.size(); ++place)
    {
        const State* state = currentStates[place];
        TRACE_FORCE_STREAM(TraceFormat("EVTC: ---- STM %-25s is in STA %s (id=%d)", machines[place]->getName().c_str(),
                                       state->getName().c_str(), state->getId()));
    }
}
