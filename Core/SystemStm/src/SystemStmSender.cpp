/*
 * Turns the plain definition tables into registration objects and sends them as signals to the
 * process pid. Tables are walked front to back, with one signal per machine, rule, token, query or
 * not-ready set, so table order is sending order. Each object is filled completely before its send
 * and is not touched here afterwards. Filters take another way: they are registered through
 * GenericUtils.
 */
#include "SystemStmSender.h"

#include "DiagBuffer.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "TokenActionRegistrationSignal.h"
#include "UserCondsRegistrationSignal.h"

namespace
{
using namespace SystemStm;

// Allocates a new action per call, so no two states or rules share one. The kind decides which
// fields count: number serves as a condition, an event or a trigger number. The type goes first
// into a host event but last into an internal one.
StateChangeAction* makeAction(const Action& action)
{
    switch (action.kind)
    {
    case Action::SET_CONDITION:
        return new SetCondition(action.number);
    case Action::CLEAR_CONDITION:
        return new ClearCondition(action.number);
    case Action::HOST_EVENT:
        return new SendEvent(action.type, action.number, action.parameter);
    case Action::INTERNAL_EVENT:
        return new SendInternalEvent(action.process, action.number, action.parameter, action.type);
    case Action::INTERNAL_TRIGGER:
        return new SendInternalTrigger(action.number);
    case Action::DIRECT_FUNCTION:
        return new CallDirectFunction(action.function);
    }
    return nullptr;
}

State* makeState(const StateDef& definition)
{
    State* state = new State(definition.name);
    // An empty list makes no setConditions call, so that group stays as the constructor left it.
    if (!definition.allTrue.empty())
        state->setConditions(State::allTrue, definition.allTrue);
    if (!definition.allFalse.empty())
        state->setConditions(State::allFalse, definition.allFalse);
    if (!definition.oneTrue.empty())
        state->setConditions(State::oneTrue, definition.oneTrue);
    state->setUserId(definition.value);
    // 0 stands for no state event, so a table cannot ask for event number 0.
    if (definition.stateEvent != 0)
        state->setStateEvent(definition.stateEvent, 0, true);
    for (const Action& action : definition.entry)
        state->addEntryAction(makeAction(action));
    for (const Action& action : definition.exit)
        state->addExitAction(makeAction(action));
    return state;
}
}  // namespace

void SystemStmSender::machine(const MachineDef& definition) const
{
    StateMachine* machine = new StateMachine(definition.name);
    for (const StateDef& state : definition.states)
        machine->addState(makeState(state));
    OSUtil::Send(new STMRegistrationSignal(machine), pid);
}

void SystemStmSender::machines(const Machines& definitions) const
{
    for (const MachineDef& definition : definitions)
        machine(definition);
}

void SystemStmSender::rules(const Rules& definitions) const
{
    for (const RuleDef& definition : definitions)
    {
        RuleBaseEntry* rule = new RuleBaseEntry(definition.trigger);
        for (const std::string& name : definition.trueStates)
            rule->insertTrueState(name);
        for (const std::string& name : definition.falseStates)
            rule->insertFalseState(name);
        // Reply code 0 stands for no reply: ack is then ignored, so a rule cannot acknowledge with
        // code 0.
        if (definition.replyCode != 0)
            rule->setReply(definition.ack, definition.replyCode);
        for (const Action& action : definition.actions)
            rule->addAction(makeAction(action));
        OSUtil::Send(new RBERegistrationSignal(rule), pid);
    }
}

void SystemStmSender::token(const TokenDef& definition) const
{
    auto* signal = new TokenActionRegistrationSignal(definition.token, definition.trigger, definition.completionState);
    // The argument counts only for a filtered token; otherwise it is dropped.
    if (definition.filtered)
        signal->setReply(0, definition.argument);
    OSUtil::Send(signal, pid);
}

void SystemStmSender::tokens(const Tokens& definitions) const
{
    for (const TokenDef& definition : definitions)
        token(definition);
}

void SystemStmSender::query(const QueryDef& definition) const
{
    // A query passes no trigger and no completion state, just its token and the machine names.
    auto* signal = new TokenActionRegistrationSignal(definition.token);
    for (const std::string& machine : definition.machines)
        signal->addCondition(machine);
    OSUtil::Send(signal, pid);
}

void SystemStmSender::notReadySet(const NotReadySetDef& definition) const
{
    // Reads four entries of events, so a definition must supply all four.
    auto* signal = new UserCondsRegistrationSignal(
        definition.name, new DiagBuffer(definition.buffer, definition.bufferHeader), definition.events[0],
        definition.events[1], definition.events[2], definition.events[3]);
    // The slot comes from the table's index, not from the loop, so reordering the rows moves no
    // member.
    for (const NotReadyDef& member : definition.members)
        signal->addConditionAt(member.index, member.condition, member.name, member.position);
    OSUtil::Send(signal, pid);
}

void SystemStmSender::filters(const std::vector<FilterDef>& definitions) const
{
    for (const FilterDef& filter : definitions)
    {
        // Both calls take the same four values. Row order is precedence, as the filter registered
        // first wins.
        if (filter.permanent)
            GenericUtils::RegisterPermanentErrorDefault(filter.name, filter.condition, filter.replyCode,
                                                        filter.eventNumber);
        else
            GenericUtils::RegisterFilterDefault(filter.name, filter.condition, filter.replyCode, filter.eventNumber);
    }
}
