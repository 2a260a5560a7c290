/*
 * Registers with the controller process the rules and state machines that track the modes of the
 * fraction collection. Control runs along one chain: a trigger, in some cases fired by an
 * instruction token, makes a rule set or clear a condition, the conditions select a state, and the
 * entry action of that state, if it has one, sends an internal event to the process. Rules and
 * machines meet in condition numbers and state names, so both sides must use the same ones.
 * Clustering and recovery have a registration call of their own.
 */
#include "FractionCollectionStateMachines.h"

#include "EventController.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateDefinition.h"
#include "StateChangeAction.h"
#include "TokenActionRegistrationSignal.h"

#include <initializer_list>
#include <string>

namespace
{
using Machines = FractionCollectionStateMachines;

// Addressee of the internal events, matched by name, so the text must be that of the process.
constexpr const char* PROCESS_NAME = "FractionCollectionProcess";
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';

// The instruction tokens that fire a trigger, and the trigger.
constexpr std::pair<int32_t, int32_t> calibrationTokens[] = {{19006, 413}, {19100, 414}};
// In each pair the first token begins the mode and the second ends it. sendTokens() takes arrays
// of exactly two pairs, so a third entry would not compile.
constexpr std::pair<int32_t, int32_t> prepareTokens[] = {{19300, 406}, {19301, 407}};

// Whether a rule depends on a state: it applies regardless, only outside the named state, or only
// inside it.
enum class Check
{
    NONE,
    MUST_NOT_BE_ACTIVE,
    MUST_BE_ACTIVE,
};

// One row of the rule tables. The state may be null when the check is NONE, because it is not read
// then.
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
    // The entry is handed over to the registration signal and the signal to the controller, so
    // neither may be touched after the send.
    auto* entry = new RuleBaseEntry(rule.trigger);
    if (rule.check == Check::MUST_NOT_BE_ACTIVE)
        entry->insertFalseState(rule.state);
    else if (rule.check == Check::MUST_BE_ACTIVE)
        entry->insertTrueState(rule.state);
    // The sign carries the direction: 5 would set condition 5 and -5 would clear it. Condition 0
    // has no sign and is therefore free to mark the one rule that sends EVENT_ABORT_RINSE.
    if (rule.condition != 0)
        entry->addConditionChanges({rule.condition});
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

// Entry action: the internal event to the process.
StateChangeAction* toProcess(int32_t event)
{
    // Makes a new action on each call, so that no two states share one object.
    return new SendInternalEvent(PROCESS_NAME, event, 0, INTERNAL_EVENT_TYPE);
}
// One rule that sets (> 0) and clears (< 0) the conditions in their order.
void sendConditionRule(int32_t controllerPid, int32_t trigger, std::initializer_list<int32_t> conditions)
{
    // Unlike sendRule(), this puts several condition changes under one trigger, so they belong to
    // a single rule, and it ties them to no state.
    auto* entry = new RuleBaseEntry(trigger);
    entry->addConditionChanges(conditions);
    OSUtil::Send(new RBERegistrationSignal(entry), controllerPid);
}
}  // namespace

void FractionCollectionStateMachines::registerWith(int32_t controllerPid)
{
    // Both conditions start out set: the collection is not ready until trigger 449 clears the
    // missing tray configuration, and it counts as active until trigger 411 clears that.
    EventController::setConditions({CONDITION_NO_TRAY_CONFIGURATION, CONDITION_ACTIVE});
    sendRules(controllerPid, {{412, Check::NONE, nullptr, CONDITION_ACTIVE}, {411, Check::NONE, nullptr, -CONDITION_ACTIVE}});
    sendTokens(controllerPid, calibrationTokens);
    // Token 19006 fires 413, which sets the condition unless FC_Calibration is already active; the
    // machine then enters that state and the process gets EVENT_CALIBRATION_BEGIN. Token 19100
    // fires 414, which clears it again. Triggers 7, 94, 1, 89 and 86 clear it too, so a
    // calibration can also end without its end token.
    sendRules(controllerPid, {{413, Check::MUST_NOT_BE_ACTIVE, "FC_Calibration", CONDITION_CALIBRATION},
                              {414, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {7, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {94, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {1, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {89, Check::NONE, nullptr, -CONDITION_CALIBRATION},
                              {86, Check::NONE, nullptr, -CONDITION_CALIBRATION}});
    sendTokens(controllerPid, prepareTokens);
    // Both prepare rules look at the state: 406 has no effect inside FC_Prepare and 407 none
    // outside it, so a repeated token changes nothing. No other rule here clears this condition.
    sendRules(controllerPid, {{406, Check::MUST_NOT_BE_ACTIVE, "FC_Prepare", CONDITION_PREPARE},
                              {407, Check::MUST_BE_ACTIVE, "FC_Prepare", -CONDITION_PREPARE},
                              {447, Check::NONE, nullptr, -CONDITION_SOURCES_UNCONFIGURED},
                              {448, Check::NONE, nullptr, CONDITION_SOURCES_UNCONFIGURED},
                              {449, Check::NONE, nullptr, -CONDITION_NO_TRAY_CONFIGURATION}});

    // Either condition alone is enough for FC_NotReady. FC_Ready lists none, so it is reached once
    // 447 has cleared the unconfigured sources and 449 the missing tray configuration.
    sendStateMachine(controllerPid, "FC_Ready_STM",
                     {{.name = "FC_NotReady",
                       .oneTrue = {CONDITION_SOURCES_UNCONFIGURED, CONDITION_NO_TRAY_CONFIGURATION},
                       .stateEvent = 4873},
                      {.name = "FC_Ready", .stateEvent = 4872}});
    sendStateMachine(controllerPid, "FC_Activity_STM",
                     {{.name = "FC_ActivityState_Active", .allTrue = {CONDITION_ACTIVE}, .stateEvent = 4870},
                      {.name = "FC_ActivityState_In-Active", .allFalse = {CONDITION_ACTIVE}, .stateEvent = 4871}});
    sendStateMachine(controllerPid, "FC_Calibration_STM",
                     {{.name = "FC_Calibration",
                       .allTrue = {CONDITION_CALIBRATION},
                       .entry = {toProcess(EVENT_CALIBRATION_BEGIN)},
                       .stateEvent = 4852},
                      {.name = "FC_No_Calibration",
                       .allFalse = {CONDITION_CALIBRATION},
                       .entry = {toProcess(EVENT_CALIBRATION_END)},
                       .stateEvent = 4853}});
    // FC_No_Prepare names no condition, so the test of FC_Prepare alone decides between the two
    // states.
    sendStateMachine(controllerPid, "FC_Prepare_STM",
                     {{.name = "FC_Prepare",
                       .allTrue = {CONDITION_PREPARE},
                       .entry = {toProcess(EVENT_PREPARE_BEGIN)},
                       .stateEvent = 4850},
                      {.name = "FC_No_Prepare", .entry = {toProcess(EVENT_PREPARE_END)}, .stateEvent = 4851}});
    sendStateMachine(controllerPid, "FC_Rinse_Program_STM",
                     {{.name = "FC_Rinse_Program_Active", .oneTrue = {CONDITION_RINSE}, .stateEvent = 4875},
                      {.name = "FC_Rinse_Program_Inactive", .stateEvent = 4874}});
    // This is a second rule for trigger 7, beside the calibration one. With condition 0 it asks
    // the process to abort the rinse but leaves CONDITION_RINSE alone, which 417 has to clear.
    sendRules(controllerPid, {{418, Check::NONE, nullptr, CONDITION_RINSE},
                              {417, Check::NONE, nullptr, -CONDITION_RINSE},
                              {7, Check::NONE, nullptr, 0}});
    sendStateMachine(controllerPid, "FC_Purge_STM",
                     {{.name = "FC_Purge_Active", .oneTrue = {CONDITION_PURGE}, .stateEvent = 4877},
                      {.name = "FC_Purge_Inactive", .stateEvent = 4876}});
    // As with rinse and activity, the higher trigger sets and the lower one clears: 420 on, 419
    // off. Calibration, prepare and recovery are the other way round, so mind the sign when a pair
    // is copied.
    sendRules(controllerPid, {{420, Check::NONE, nullptr, CONDITION_PURGE}, {419, Check::NONE, nullptr, -CONDITION_PURGE}});
}

void FractionCollectionStateMachines::registerClusterWith(int32_t controllerPid)
{
    // Each of the three cluster triggers changes both conditions in one rule, so that master and
    // slave do not end up set together.
    sendConditionRule(controllerPid, 408, {-CONDITION_CLUSTER_SLAVE, -CONDITION_CLUSTER_MASTER});
    sendConditionRule(controllerPid, 409, {CONDITION_CLUSTER_MASTER, -CONDITION_CLUSTER_SLAVE});
    sendConditionRule(controllerPid, 410, {CONDITION_CLUSTER_SLAVE, -CONDITION_CLUSTER_MASTER});
    sendConditionRule(controllerPid, 415, {CONDITION_RECOVERY});
    sendConditionRule(controllerPid, 416, {-CONDITION_RECOVERY});
    // The states cover slave only, master only and neither. No state matches when both conditions
    // are set, which is why the rules above clear one whenever they set the other.
    sendStateMachine(controllerPid, "FC_Cluster_STM",
                     {{.name = "FC_Cluster_Slave",
                       .allTrue = {CONDITION_CLUSTER_SLAVE},
                       .allFalse = {CONDITION_CLUSTER_MASTER},
                       .entry = {toProcess(EVENT_CLUSTER_SLAVE)},
                       .stateEvent = 4856},
                      {.name = "FC_Cluster_Master",
                       .allTrue = {CONDITION_CLUSTER_MASTER},
                       .allFalse = {CONDITION_CLUSTER_SLAVE},
                       .entry = {toProcess(EVENT_CLUSTER_MASTER)},
                       .stateEvent = 4855},
                      {.name = "FC_Cluster_Unclustered",
                       .allFalse = {CONDITION_CLUSTER_MASTER, CONDITION_CLUSTER_SLAVE},
                       .entry = {toProcess(EVENT_CLUSTER_UNCLUSTERED)},
                       .stateEvent = 4854}});
    sendStateMachine(controllerPid, "FC_RecoveryFC_STM",
                     {{.name = "FC_RecoveryFC_Active", .allTrue = {CONDITION_RECOVERY}, .stateEvent = 4859},
                      {.name = "FC_RecoveryFC_In-Active", .allFalse = {CONDITION_RECOVERY}, .stateEvent = 4860}});
}
