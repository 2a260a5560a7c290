/*
 * Sends the event controller its registrations in a fixed order: conditions first, then the
 * option, the rules and two state machines that wait for conditions to clear. Conditions, triggers
 * and the controller's pid are the sole link between them.
 */
#include "UniversalValveEvents.h"

#include "EventController.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "UserCondsRegistrationSignal.h"

namespace
{
constexpr int32_t C_OPTION = 290;
constexpr int32_t C_STARTING = 291;
constexpr int32_t C_RESET_BUSY = 175;
constexpr int32_t C_INIT_BUSY = 177;
constexpr int32_t T_STARTUP_DONE = 4;
constexpr int32_t T_INIT_DONE = 50;
constexpr int32_t T_RESET_DONE = 229;
constexpr int32_t T_RESET = 248;
constexpr int32_t T_RESET_INTERNAL = 250;

// Registers a rule with a single action, run when the trigger comes.
void rule(int32_t eventController, int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    OSUtil::Send(new RBERegistrationSignal(entry), eventController);
}
}  // namespace

void defineUniversalValveEvents(int32_t eventController)
{
    // Condition 291 is set before the start-up machine is registered. Otherwise the machine could
    // finish at once, while 177 is clear merely because initialisation has not begun.
    EventController::setConditions({C_OPTION, C_STARTING});
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(C_OPTION, "UniversalValve");
    OSUtil::Send(options, eventController);
    // Trigger 248 is passed on as internal trigger 250.
    rule(eventController, T_RESET, new SendInternalTrigger(T_RESET_INTERNAL));
    // Each machine waits in its first state while one of its conditions is set and raises its trigger once
    // all are clear.
    sendStateMachine(eventController, "UniversalValveStartup",
                     {{.name = "WaitUniversalValveStartup", .oneTrue = {C_STARTING, C_INIT_BUSY}},
                      {.name = "UniversalValveStartupDone", .entry = {new SendInternalTrigger(T_STARTUP_DONE)}}});
    // Clearing 291 is not enough while 177 is still set: the start-up machine waits for both.
    rule(eventController, T_INIT_DONE, new ClearCondition(C_STARTING));
    sendStateMachine(eventController, "UniversalValveReset",
                     {{.name = "WaitUniversalValveReset", .oneTrue = {C_RESET_BUSY}},
                      {.name = "UniversalValveResetDone", .entry = {new SendInternalTrigger(T_RESET_DONE)}}});
}
