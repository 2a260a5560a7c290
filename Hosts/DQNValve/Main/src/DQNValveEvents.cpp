#include "DQNValveEvents.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "UserCondsRegistrationSignal.h"

namespace
{
constexpr int32_t CONDITION_OPTION = 290;
constexpr int32_t CONDITION_STARTING = 291;
constexpr int32_t CONDITION_A1 = 292;
constexpr int32_t CONDITION_B1 = 293;
constexpr int32_t CONDITION_ADC = 294;
constexpr int32_t TRIGGER_OPTION = 248;
constexpr int32_t TRIGGER_OPTION_INTERNAL = 249;
constexpr int32_t TRIGGER_STARTUP_DONE = 4;
constexpr int32_t EVENT_ADC_FILTER = 39405;

RuleBaseEntry* rule(int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    return entry;
}

struct ValveMachine
{
    const char* name;
    const char* first;
    const char* second;
    int32_t condition;
    int32_t firstEvent;
    int32_t secondEvent;
};
}  // namespace

void DQNValveEvents::registerAll(int32_t controller)
{
    EventController::setConditions({CONDITION_OPTION, CONDITION_STARTING});
    GenericUtils::RegisterPermanentErrorDefault("DQNClusterValveADCFailed", CONDITION_ADC, EVENT_ADC_FILTER,
                                                EVENT_ADC_FAILED);
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(CONDITION_OPTION, "DQNCLUSTERVALVE");
    OSUtil::Send(options, controller);
    OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_OPTION, new SendInternalTrigger(TRIGGER_OPTION_INTERNAL))),
                 controller);

    sendStateMachine(
        controller, "DQNClusterValveStartupSTM",
        {{.name = "DQNClusterValveStartup", .oneTrue = {CONDITION_STARTING}},
         {.name = "DQNClusterValveStartupDone", .entry = {new SendInternalTrigger(TRIGGER_STARTUP_DONE)}}});
    OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_STARTED, new ClearCondition(CONDITION_STARTING))), controller);

    const ValveMachine valves[] = {
        {"DQNClusterValveASTM", "DQNClusterValvePositionA1", "DQNClusterValvePositionA2", CONDITION_A1, 39000, 39001},
        {"DQNClusterValveBSTM", "DQNClusterValvePositionB1", "DQNClusterValvePositionB2", CONDITION_B1, 39002, 39003},
    };
    for (size_t valve = 0; valve < 2; ++valve)
    {
        const ValveMachine& row = valves[valve];
        sendStateMachine(controller, row.name,
                         {{.name = row.first, .allTrue = {row.condition}, .stateEvent = row.firstEvent},
                          {.name = row.second, .stateEvent = row.secondEvent}});
        OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_POSITIONS[valve][0], new SetCondition(row.condition))),
                     controller);
        OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_POSITIONS[valve][1], new ClearCondition(row.condition))),
                     controller);
    }

    sendStateMachine(
        controller, "DQNClusterValveAdcSTM",
        {{.name = "DQNClusterValveAdcFailed", .allTrue = {CONDITION_ADC}}, {.name = "DQNClusterValveAdcOK"}});
    OSUtil::Send(new RBERegistrationSignal(rule(TRIGGER_ADC_FAILED, new SetCondition(CONDITION_ADC))), controller);
}
