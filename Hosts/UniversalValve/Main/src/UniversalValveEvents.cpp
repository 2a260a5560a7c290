#include "UniversalValveEvents.h"

#include "EventController.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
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

void rule(int32_t eventController, int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    OSUtil::Send(new RBERegistrationSignal(entry), eventController);
}

// A machine that waits in its first state while one of the conditions is set, and enters its second,
// which raises the trigger, when all are clear.
void waitMachine(int32_t eventController, const char* name, const char* waitState, const char* doneState,
                 std::initializer_list<int32_t> conditions, int32_t doneTrigger)
{
    auto* machine = new StateMachine(name);
    auto* waiting = new State(waitState);
    (void)waiting->setConditions(State::oneTrue, conditions);
    machine->addState(waiting);
    auto* done = new State(doneState);
    done->addEntryAction(new SendInternalTrigger(doneTrigger));
    machine->addState(done);
    OSUtil::Send(new STMRegistrationSignal(machine), eventController);
}
}  // namespace

void defineUniversalValveEvents(int32_t eventController)
{
    EventController::setConditions({C_OPTION, C_STARTING});
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(C_OPTION, "UniversalValve");
    OSUtil::Send(options, eventController);
    rule(eventController, T_RESET, new SendInternalTrigger(T_RESET_INTERNAL));
    waitMachine(eventController, "UniversalValveStartup", "WaitUniversalValveStartup", "UniversalValveStartupDone",
                {C_STARTING, C_INIT_BUSY}, T_STARTUP_DONE);
    rule(eventController, T_INIT_DONE, new ClearCondition(C_STARTING));
    waitMachine(eventController, "UniversalValveReset", "WaitUniversalValveReset", "UniversalValveResetDone",
                {C_RESET_BUSY}, T_RESET_DONE);
}
