/*
 * Builds the rules that turn the connector's triggers into conditions and events and hands them to
 * the controller process given by the caller. A trigger runs a rule, the rule's actions set or
 * clear a condition or send an internal event to the owner, and state machines built from a table
 * react to the conditions. Filters and error defaults are registered first, then the rules, then
 * the machines.
 */
#include "DQNEventItems.h"

#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"

namespace
{
constexpr uint32_t CONDITION_MODE = 218;
constexpr uint32_t CONDITION_DEVICE = 227;
constexpr uint32_t CONDITION_CLASS = 228;
constexpr uint32_t CONDITION_HARDWARE = 229;
constexpr uint32_t NOT_READY_MODE = 127;
constexpr int32_t EVENT_MODE_FILTER = 11103;
constexpr int32_t EVENT_DEVICE_FILTER = 11112;
constexpr int32_t EVENT_CLASS_FILTER = 11114;
constexpr int32_t TRIGGER_STARTED = 4;
constexpr int32_t TRIGGER_CLEAR = 91;
constexpr int32_t TRIGGER_HARDWARE_FAULT = 444;
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';

struct MachineRow
{
    const char* machine;
    const char* active;
    const char* idle;
    int32_t condition;
    int32_t event;
};

// In each row the active state is tied to the condition and sends the row's event on entry, while
// the idle state has neither. For example, trigger 444 sets condition 229, which belongs to
// DQNHardwareError, whose entry action sends event 11115.
constexpr MachineRow MACHINES[] = {
    {"DQNDeviceSTM", "DQNDeviceUnsupported", "DQNDeviceSupported", CONDITION_DEVICE, 11111},
    {"DQNClassSTM", "DQNClassUnsupported", "DQNClassSupported", CONDITION_CLASS, 11113},
    {"DQNHardwareSTM", "DQNHardwareError", "DQNHardwareOk", CONDITION_HARDWARE, 11115},
};

RuleBaseEntry* rule(int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    return entry;
}
}  // namespace

void DQNEventItems::registerAll(int32_t controller, const char* owner)
{
    GenericUtils::RegisterFilterDefault("DQNMode", CONDITION_MODE, EVENT_MODE_FILTER, EVENT_MODE_FILTER);
    GenericUtils::RegisterNotReadyConditionUnchecked("DQN mode", CONDITION_MODE, NOT_READY_MODE, NOT_READY_MODE);
    GenericUtils::RegisterPermanentErrorDefault("DQNDevice", CONDITION_DEVICE, EVENT_DEVICE_FILTER,
                                                EVENT_DEVICE_FILTER);
    GenericUtils::RegisterPermanentErrorDefault("DQNClass", CONDITION_CLASS, EVENT_CLASS_FILTER, EVENT_CLASS_FILTER);

    // This rule carries two actions: it tells the owner that errors were cleared and clears the
    // hardware condition. Conditions 227 and 228 get no clearing rule here.
    RuleBaseEntry* clear = rule(TRIGGER_CLEAR, new SendInternalEvent(owner, EVENT_ERRORS_CLEARED, 0, INTERNAL_EVENT_TYPE));
    clear->addAction(new ClearCondition(CONDITION_HARDWARE));
    RuleBaseEntry* rules[] = {
        rule(TRIGGER_STARTED, new SendInternalEvent(owner, EVENT_STARTED, 0, INTERNAL_EVENT_TYPE)),
        clear,
        rule(TRIGGER_REQUIREMENT_MET, new ClearCondition(CONDITION_MODE)),
        rule(TRIGGER_REQUIREMENT_MISSED, new SetCondition(CONDITION_MODE)),
        rule(TRIGGER_DEVICE_UNSUPPORTED, new SetCondition(CONDITION_DEVICE)),
        rule(TRIGGER_CLASS_UNSUPPORTED, new SetCondition(CONDITION_CLASS)),
        rule(TRIGGER_HARDWARE_FAULT, new SetCondition(CONDITION_HARDWARE)),
    };
    // Each rule leaves with its signal and is not deleted or touched here afterwards, so all its
    // actions must be added before this loop.
    for (RuleBaseEntry* entry : rules)
        OSUtil::Send(new RBERegistrationSignal(entry), controller);

    for (const MachineRow& row : MACHINES)
        sendStateMachine(controller, row.machine,
                         {{.name = row.active, .oneTrue = {row.condition}, .entry = {new SendEvent('E', row.event, 0)}},
                          {.name = row.idle}});
}
