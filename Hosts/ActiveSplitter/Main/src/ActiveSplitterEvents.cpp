/*
 * Registers the splitter's event logic by sending rules, conditions and state machines to the
 * event controller. Triggers change conditions through the rules, the conditions select the state
 * of each machine, and some states send internal triggers that feed the rules again. The start-up
 * depends on this loop: leaving the valve's initialisation state raises the trigger that clears
 * one of the two conditions holding the start-up back.
 */
#include "ActiveSplitterEvents.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "UserCondsRegistrationSignal.h"

#include <initializer_list>

namespace
{
constexpr int32_t CONDITION_OPTION = 290;
constexpr int32_t CONDITION_STARTING = 291;
constexpr int32_t CONDITION_VALVE_INIT_PENDING = 292;
constexpr int32_t CONDITION_SWITCHING = 293;
constexpr int32_t CONDITION_VALVE_INITIALISING = 294;
constexpr int32_t CONDITION_VALVE_UNSUPPORTED = 295;
constexpr int32_t CONDITION_VALVE_NOT_PRESENT = 296;
constexpr int32_t CONDITION_USED_IN_RUNS = 297;
constexpr int32_t CONDITION_DRIVE_FAILED = 298;
constexpr uint32_t NOT_READY_VALVE_NOT_PRESENT = 8;
constexpr int32_t TRIGGER_STARTUP_DONE = 4;
constexpr int32_t TRIGGER_INIT_DONE = 50;
constexpr int32_t TRIGGER_RESET_REQUEST = 94;
constexpr int32_t TRIGGER_RESET_DONE = 229;
constexpr int32_t TRIGGER_RESET = 248;
constexpr int32_t TRIGGER_RESET_INTERNAL = 250;
// Raised by the valve state machine defined below, not by the valve itself.
constexpr int32_t TRIGGER_VALVE_INIT_LEFT = 535;

// Passes one trigger on as another without touching a condition. The entry and its action are
// handed over with the signal and not deleted here.
void sendTriggerRule(int32_t controllerPid, int32_t trigger, int32_t internalTrigger)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(new SendInternalTrigger(internalTrigger));
    OSUtil::Send(new RBERegistrationSignal(entry), controllerPid);
}

// Conditions set (positive) and cleared (negative) by the trigger.
void sendConditionRule(int32_t controllerPid, int32_t trigger, std::initializer_list<int32_t> conditions)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addConditionChanges(conditions);
    OSUtil::Send(new RBERegistrationSignal(entry), controllerPid);
}
}  // namespace

void defineActiveSplitterEvents(int32_t eventController)
{
    // These hold from the beginning. If 291 and 292 were not set, the start-up machine would find
    // nothing to wait for and report completion at once; 297 makes use in runs the default.
    EventController::setConditions({CONDITION_OPTION, CONDITION_STARTING, CONDITION_VALVE_INIT_PENDING,
                                    CONDITION_VALVE_INITIALISING, CONDITION_USED_IN_RUNS});
    GenericUtils::RegisterPermanentErrorDefault("SplitterValveUnsupported", CONDITION_VALVE_UNSUPPORTED, 31901, 31510);
    GenericUtils::RegisterPermanentErrorDefault("SplitterDriveFailed", CONDITION_DRIVE_FAILED, 31903, 31512);
    GenericUtils::RegisterFilterDefault("SplitterValveNotPresent", CONDITION_VALVE_NOT_PRESENT, 31902, 31513);
    // The same condition 296 drives both the filter and this not-ready entry, so a missing valve
    // shows in both.
    GenericUtils::RegisterNotReadyCondition("SplitterValveNotPresent", CONDITION_VALVE_NOT_PRESENT,
                                            NOT_READY_VALVE_NOT_PRESENT, -1);
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(CONDITION_OPTION, "ActiveSplitter");
    OSUtil::Send(options, eventController);

    sendTriggerRule(eventController, TRIGGER_RESET_REQUEST, TRIGGER_RESET_DONE);
    sendTriggerRule(eventController, TRIGGER_RESET, TRIGGER_RESET_INTERNAL);
    // The literals 536 to 543 must agree with the TRIGGER_ constants of ActiveSplitterValve. Each
    // of 538, 539 and 540 clears 294, so the initialisation ends whether the valve replies, is
    // unsupported or is absent.
    const struct
    {
        int32_t trigger;
        std::initializer_list<int32_t> conditions;
    } rules[] = {
        {TRIGGER_INIT_DONE, {-CONDITION_STARTING}},
        {TRIGGER_VALVE_INIT_LEFT, {-CONDITION_VALVE_INIT_PENDING}},
        {536, {CONDITION_SWITCHING}},
        {537, {-CONDITION_SWITCHING}},
        {540, {CONDITION_VALVE_NOT_PRESENT, -CONDITION_VALVE_INITIALISING}},
        {539, {CONDITION_VALVE_UNSUPPORTED, -CONDITION_VALVE_INITIALISING}},
        {538, {-CONDITION_VALVE_INITIALISING}},
        {541, {CONDITION_USED_IN_RUNS}},
        {542, {-CONDITION_USED_IN_RUNS}},
        {543, {CONDITION_DRIVE_FAILED}},
    };
    for (const auto& rule : rules)
        sendConditionRule(eventController, rule.trigger, rule.conditions);

    // Either condition alone keeps the machine in its first state. Trigger 50 clears 291 and
    // trigger 535 clears 292, in whichever order; after the second one the machine enters the done
    // state, whose entry raises trigger 4.
    sendStateMachine(eventController, "ActiveSplitterStartupSTM",
                     {{.name = "ActiveSplitterStartup", .oneTrue = {CONDITION_STARTING, CONDITION_VALVE_INIT_PENDING}},
                      {.name = "ActiveSplitterStartupDone", .entry = {new SendInternalTrigger(TRIGGER_STARTUP_DONE)}}});
    // The last state of this machine, as of the others here, names no condition and so applies
    // when the states before it do not.
    sendStateMachine(eventController, "SplitterSTM",
                     {{.name = "SplitterOn", .allTrue = {CONDITION_SWITCHING}, .userId = 1, .stateEvent = 31501},
                      {.name = "SplitterOff", .userId = 0, .stateEvent = 31500}});
    // For an absent valve, trigger 540 sets 296 and clears 294. The machine leaves the
    // initialisation state, its exit raises 535, which clears 292, and it settles in the
    // not-present state. The start-up can therefore finish without a usable valve.
    sendStateMachine(eventController, "SplitterValveSTM",
                     {{.name = "SplitterValveInit",
                       .oneTrue = {CONDITION_VALVE_INITIALISING},
                       .exit = {new SendInternalTrigger(TRIGGER_VALVE_INIT_LEFT)}},
                      {.name = "SplitterValveNotPresent", .oneTrue = {CONDITION_VALVE_NOT_PRESENT}},
                      {.name = "SplitterValveUnsupported", .oneTrue = {CONDITION_VALVE_UNSUPPORTED}},
                      {.name = "SplitterValvePresent"}});
    // Starts out enabled, because 297 is among the conditions set above; triggers 542 and 541
    // switch it off and on.
    sendStateMachine(eventController, "SplitterAnalysisSTM",
                     {{.name = "SplitterAnalysisEnabled", .allTrue = {CONDITION_USED_IN_RUNS}},
                      {.name = "SplitterAnalysisDisabled"}});
    // Kept apart from the valve machine, so a drive failure does not change the state that tells
    // whether the valve is present.
    sendStateMachine(
        eventController, "SplitterDriveSTM",
        {{.name = "SplitterValveFailed", .allTrue = {CONDITION_DRIVE_FAILED}}, {.name = "SplitterValveOk"}});
}
