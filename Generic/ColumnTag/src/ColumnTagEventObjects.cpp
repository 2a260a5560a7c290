#include "ColumnTagEventObjects.h"

#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "TokenActionRegistrationSignal.h"

#include <initializer_list>
#include <string>

namespace
{
constexpr int32_t CONDITION_INSTALLED = 247;
constexpr int32_t CONDITION_PRESENT = 255;
constexpr int32_t CONDITION_TYPE_REQUIRED = 263;
constexpr int32_t CONDITION_TYPE_VALID = 264;
constexpr int32_t CONDITION_NOT_READY = 265;
constexpr int32_t TRIGGER_INSTALLED = 469;
constexpr int32_t TRIGGER_PRESENT = 477;
constexpr int32_t TRIGGER_NOT_PRESENT = 485;
constexpr int32_t TRIGGER_NOT_READY = 498;
constexpr int32_t TRIGGER_READY = 497;
constexpr int32_t NO_EVENT = -1;

// The trigger sets (condition > 0) or clears (condition < 0) the condition.
void rule(int32_t pid, int32_t trigger, int32_t condition)
{
    auto* entry = new RuleBaseEntry(trigger);
    if (condition > 0)
        entry->addAction(new SetCondition(condition));
    else
        entry->addAction(new ClearCondition(-condition));
    OSUtil::Send(new RBERegistrationSignal(entry), pid);
}

struct StateDefinition
{
    std::string name;
    std::initializer_list<int32_t> allTrue;
    std::initializer_list<int32_t> allFalse;
    int32_t stateEvent;
    int32_t status;
    // The internal trigger on entry; 0 for none.
    int32_t entryTrigger;
};

void machine(int32_t pid, const std::string& name, std::initializer_list<StateDefinition> states)
{
    auto* made = new StateMachine(name);
    for (const StateDefinition& definition : states)
    {
        auto* state = new State(definition.name);
        if (definition.allTrue.size() != 0)
            state->setConditions(State::allTrue, definition.allTrue);
        if (definition.allFalse.size() != 0)
            state->setConditions(State::allFalse, definition.allFalse);
        if (definition.stateEvent != NO_EVENT)
            state->setStateEvent(definition.stateEvent, 0, true);
        state->setUserId(definition.status);
        if (definition.entryTrigger != 0)
            state->addEntryAction(new SendInternalTrigger(definition.entryTrigger));
        made->addState(state);
    }
    OSUtil::Send(new STMRegistrationSignal(made), pid);
}
}  // namespace

void ColumnTagEventObjects::define(int32_t pid, const int32_t (&p)[9])
{
    GenericUtils::RegisterNotReadyCondition("ColumnType", CONDITION_NOT_READY, p[5], -1);
    GenericUtils::RegisterFilter("ColumnType", CONDITION_NOT_READY, p[8], p[7], p[6], "ColumnType", -1);
    rule(pid, TRIGGER_TYPE_REQUIRED, CONDITION_TYPE_REQUIRED);
    rule(pid, TRIGGER_TYPE_NOT_REQUIRED, -CONDITION_TYPE_REQUIRED);
    machine(pid, "ColumnTypeValidSTM",
            {{"ColumnTypeValid", {CONDITION_TYPE_VALID}, {}, p[4], 1, 0},
             {"ColumnTypeInvalid", {}, {}, p[4] + 1, 0, 0}});
    rule(pid, TRIGGER_TYPE_VALID, CONDITION_TYPE_VALID);
    rule(pid, TRIGGER_TYPE_INVALID, -CONDITION_TYPE_VALID);
    auto* query = new TokenActionRegistrationSignal(TOKEN_TYPE_VALID_QUERY);
    query->addCondition("ColumnTypeValidSTM");
    OSUtil::Send(query, pid);
    machine(pid, "ColumnTypeNotReadySTM",
            {{"ColumnTypeNotReady", {CONDITION_TYPE_REQUIRED}, {CONDITION_TYPE_VALID}, NO_EVENT, 0, TRIGGER_NOT_READY},
             {"ColumnTypeReady", {}, {}, NO_EVENT, 0, TRIGGER_READY}});
    rule(pid, TRIGGER_NOT_READY, CONDITION_NOT_READY);
    rule(pid, TRIGGER_READY, -CONDITION_NOT_READY);
    for (int32_t i = 0; i < 8; ++i)
    {
        const std::string n = std::to_string(i);
        machine(pid, "ColumnTagPresentSTM" + n,
                {{"ColumnNotInstalled" + n, {}, {CONDITION_INSTALLED + i}, NO_EVENT, -1, 0},
                 {"ColumnTagNotPresent" + n, {}, {CONDITION_PRESENT + i}, p[0] + 2 * i + 1, 0, 0},
                 {"ColumnTagPresent" + n, {}, {}, p[0] + 2 * i, 1, 0}});
        rule(pid, TRIGGER_INSTALLED + i, CONDITION_INSTALLED + i);
        rule(pid, TRIGGER_PRESENT + i, CONDITION_PRESENT + i);
        rule(pid, TRIGGER_NOT_PRESENT + i, -(CONDITION_PRESENT + i));
    }
}
