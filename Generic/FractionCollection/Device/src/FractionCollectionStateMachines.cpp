#include "FractionCollectionStateMachines.h"

#include "EventController.h"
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
using Machines = FractionCollectionStateMachines;

constexpr const char* PROCESS_NAME = "FractionCollectionProcess";
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';
constexpr int32_t STATE_EVENT_PARAMETER = 0;

// The instruction tokens that fire a trigger, and the trigger.
constexpr std::pair<int32_t, int32_t> calibrationTokens[] = {{19006, 413}, {19100, 414}};
constexpr std::pair<int32_t, int32_t> prepareTokens[] = {{19300, 406}, {19301, 407}};

enum class Check
{
    NONE,
    MUST_NOT_BE_ACTIVE,
    MUST_BE_ACTIVE,
};

struct Rule
{
    int32_t trigger;
    Check check;
    const char* state;
    // The condition set (> 0) or cleared (< 0); 0: the internal event to the process instead.
    int32_t condition;
};

void sendRule(int32_t controllerPid, const Rule& rule)
{
    auto* entry = new RuleBaseEntry(rule.trigger);
    if (rule.check == Check::MUST_NOT_BE_ACTIVE)
        entry->insertFalseState(rule.state);
    else if (rule.check == Check::MUST_BE_ACTIVE)
        entry->insertTrueState(rule.state);
    if (rule.condition > 0)
        entry->addAction(new SetCondition(rule.condition));
    else if (rule.condition < 0)
        entry->addAction(new ClearCondition(-rule.condition));
    else
        entry->addAction(new SendInternalEvent(PROCESS_NAME, Machines::EVENT_ABORT_RINSE, 0, INTERNAL_EVENT_TYPE));
    OSUtil::Send(new RBERegistrationSignal(entry), controllerPid);
}

void sendRules(int32_t controllerPid, std::initializer_list<Rule> rules)
{
    for (const Rule& rule : rules)
        sendRule(controllerPid, rule);
}

void sendTokens(int32_t controllerPid, const std::pair<int32_t, int32_t> (&tokens)[2])
{
    for (const auto& [token, trigger] : tokens)
        OSUtil::Send(new TokenActionRegistrationSignal(token, trigger, ""), controllerPid);
}

struct StateDefinition
{
    const char* name;
    int32_t maskKind;
    std::initializer_list<int32_t> conditions;
    int32_t stateEvent;
    // The internal event sent to the process on entry; 0 for none.
    int32_t internalEvent;
    // Conditions that must be false besides.
    std::initializer_list<int32_t> falseConditions = {};
};

void sendMachine(int32_t controllerPid, const char* name, std::initializer_list<StateDefinition> states)
{
    auto* machine = new StateMachine(name);
    for (const StateDefinition& definition : states)
    {
        auto* state = new State(definition.name);
        if (definition.conditions.size() != 0)
            state->setConditions(definition.maskKind, definition.conditions);
        if (definition.falseConditions.size() != 0)
            state->setConditions(State::allFalse, definition.falseConditions);
        state->setStateEvent(definition.stateEvent, STATE_EVENT_PARAMETER, true);
        if (definition.internalEvent != 0)
            state->addEntryAction(new SendInternalEvent(PROCESS_NAME, definition.internalEvent, 0, INTERNAL_EVENT_TYPE));
        machine->addState(state);
    }
    OSUtil::Send(new STMRegistrationSignal(machine), controllerPid);
}
// One rule that sets (> 0) and clears (< 0) the conditions in their order.
void sendConditionRule(int32_t controllerPid, int32_t trigger, std::initializer_list<int32_t> conditions)
{
    auto* entry = new RuleBaseEntry(trigger);
    for (const int32_t condition : conditions)
    {
        if (condition > 0)
            entry->addAction(new SetCondition(condition));
        else
            entry->addAction(new ClearCondition(-condition));
    }
    OSUtil::Send(new RBERegistrationSignal(entry), controllerPid);
}
}  // namespace

void FractionCollectionStateMachines::registerWith(int32_t controllerPid)
{
    EventController::setConditions({CONDITION_NO_TRAY_CONFIGURATION, CONDITION_ACTIVE});
    sendRules(controllerPid, {{412, Check::NONE, nullptr, CONDITION_ACTIVE}, {411, Check::NONE, nullptr, -CONDITION_ACTIVE}});
    sendTokens(controllerPid, calibrationTokens);
    sendRules(controllerPid, {{413, Check::MUST_NOT_BE_ACTIVE, "FC_Calibration", CONDITION_CALIBRATION},
                              {414, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {7, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {94, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {1, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {89, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {86, Check::NONE, nullptr, -CONDITION_CALIBRATION}});
    sendTokens(controllerPid, prepareTokens);
    sendRules(controllerPid, {{406, Check::MUST_NOT_BE_ACTIVE, "FC_Prepare", CONDITION_PREPARE},
                              {407, Check::MUST_BE_ACTIVE, "FC_Prepare", -CONDITION_PREPARE},
                              {447, Check::NONE, nullptr, -CONDITION_SOURCES_UNCONFIGURED},
                              {448, Check::NONE, nullptr, CONDITION_SOURCES_UNCONFIGURED},
                              {449, Check::NONE, nullptr, -CONDITION_NO_TRAY_CONFIGURATION}});

    sendMachine(controllerPid, "FC_Ready_STM",
                {{"FC_NotReady", State::oneTrue, {CONDITION_SOURCES_UNCONFIGURED, CONDITION_NO_TRAY_CONFIGURATION}, 4873, 0},
                 {"FC_Ready", State::allTrue, {}, 4872, 0}});
    sendMachine(controllerPid, "FC_Activity_STM",
                {{"FC_ActivityState_Active", State::allTrue, {CONDITION_ACTIVE}, 4870, 0},
                 {"FC_ActivityState_In-Active", State::allFalse, {CONDITION_ACTIVE}, 4871, 0}});
    sendMachine(controllerPid, "FC_Calibration_STM",
                {{"FC_Calibration", State::allTrue, {CONDITION_CALIBRATION}, 4852, EVENT_CALIBRATION_BEGIN},
                 {"FC_No_Calibration", State::allFalse, {CONDITION_CALIBRATION}, 4853, EVENT_CALIBRATION_END}});
    sendMachine(controllerPid, "FC_Prepare_STM",
                {{"FC_Prepare", State::allTrue, {CONDITION_PREPARE}, 4850, EVENT_PREPARE_BEGIN},
                 {"FC_No_Prepare", State::allTrue, {}, 4851, EVENT_PREPARE_END}});
    sendMachine(controllerPid, "FC_Rinse_Program_STM",
                {{"FC_Rinse_Program_Active", State::oneTrue, {CONDITION_RINSE}, 4875, 0},
                 {"FC_Rinse_Program_Inactive", State::allTrue, {}, 4874, 0}});
    sendRules(controllerPid, {{418, Check::NONE, nullptr, CONDITION_RINSE},
                              {417, Check::NONE, nullptr, -CONDITION_RINSE},
                              {7, Check::NONE, nullptr, 0}});
    sendMachine(controllerPid, "FC_Purge_STM",
                {{"FC_Purge_Active", State::oneTrue, {CONDITION_PURGE}, 4877, 0},
                 {"FC_Purge_Inactive", State::allTrue, {}, 4876, 0}});
    sendRules(controllerPid, {{420, Check::NONE, nullptr, CONDITION_PURGE}, {419, Check::NONE, nullptr, -CONDITION_PURGE}});
}

void FractionCollectionStateMachines::registerClusterWith(int32_t controllerPid)
{
    sendConditionRule(controllerPid, 408, {-CONDITION_CLUSTER_SLAVE, -CONDITION_CLUSTER_MASTER});
    sendConditionRule(controllerPid, 409, {CONDITION_CLUSTER_MASTER, -CONDITION_CLUSTER_SLAVE});
    sendConditionRule(controllerPid, 410, {CONDITION_CLUSTER_SLAVE, -CONDITION_CLUSTER_MASTER});
    sendConditionRule(controllerPid, 415, {CONDITION_RECOVERY});
    sendConditionRule(controllerPid, 416, {-CONDITION_RECOVERY});
    sendMachine(controllerPid, "FC_Cluster_STM",
                {{"FC_Cluster_Slave", State::allTrue, {CONDITION_CLUSTER_SLAVE}, 4856, EVENT_CLUSTER_SLAVE,
                  {CONDITION_CLUSTER_MASTER}},
                 {"FC_Cluster_Master", State::allTrue, {CONDITION_CLUSTER_MASTER}, 4855, EVENT_CLUSTER_MASTER,
                  {CONDITION_CLUSTER_SLAVE}},
                 {"FC_Cluster_Unclustered", State::allFalse, {CONDITION_CLUSTER_MASTER, CONDITION_CLUSTER_SLAVE}, 4854,
                  EVENT_CLUSTER_UNCLUSTERED}});
    sendMachine(controllerPid, "FC_RecoveryFC_STM",
                {{"FC_RecoveryFC_Active", State::allTrue, {CONDITION_RECOVERY}, 4859, 0},
                 {"FC_RecoveryFC_In-Active", State::allFalse, {CONDITION_RECOVERY}, 4860, 0}});
}
