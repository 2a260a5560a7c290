/*
 * Registers the conditions, triggers and state machines from which the event system works out
 * whether the voltage outputs are on and ready. Triggers sent by the output code set or clear
 * conditions through rules, and the machines choose their state from these conditions. The ready
 * machines send triggers in turn, so the two per-output results feed the common one. The trigger
 * numbers, the order of the condition table and the loop in registerAll depend on each other.
 */
#include "VoltageEventItems.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "LibraryForm.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "TokenActionRegistrationSignal.h"

namespace
{
// Shifts the tokens in the library form: TOKEN_NEED5 is 16908 without it and 54408 with it. The
// command table of the voltage output uses the same shift, and both must agree for the queries to
// find their answers.
constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr uint32_t CONDITION_NOT_READY = 219;
constexpr int32_t CONDITION_5V_ON = 220;
constexpr int32_t CONDITION_24V_ON = 221;
constexpr int32_t CONDITION_LOCAL_FREE = 222;
constexpr int32_t CONDITION_5V_NEEDED = 223;
constexpr int32_t CONDITION_24V_NEEDED = 224;
constexpr int32_t CONDITION_5V_NOT_READY = 225;
constexpr int32_t CONDITION_24V_NOT_READY = 226;
constexpr int32_t CONDITION_STARTING = 1;
constexpr int32_t EVENT_FILTER = 11124;
constexpr uint32_t NOT_READY_INDEX = 126;
constexpr int32_t TOKEN_NEED5 = 16908 + O;
constexpr int32_t TOKEN_NEED24 = 16910 + O;
constexpr int32_t TOKEN_ACTUAL5 = 16906 + O;
constexpr int32_t TOKEN_ACTUAL24 = 16907 + O;
// The status value of an "on" state, answered to "ACT:DQN:V5?" and "ACT:DQN:V24?".
constexpr int32_t ON_VALUE = 1;

// Triggers 426 to 441 in order: each sets (even) or clears (odd) one condition.
constexpr int32_t TRIGGER_CONDITIONS[] = {
    CONDITION_LOCAL_FREE,    CONDITION_LOCAL_FREE,    CONDITION_5V_ON,         CONDITION_5V_ON,
    CONDITION_24V_ON,        CONDITION_24V_ON,        CONDITION_5V_NEEDED,     CONDITION_5V_NEEDED,
    CONDITION_24V_NEEDED,    CONDITION_24V_NEEDED,    CONDITION_5V_NOT_READY,  CONDITION_5V_NOT_READY,
    CONDITION_24V_NOT_READY, CONDITION_24V_NOT_READY, CONDITION_NOT_READY,     CONDITION_NOT_READY,
};
// These are the even, setting triggers of their pairs; the clearing one is always one higher. They
// must match the positions in the table above: 436 is entry 10, CONDITION_5V_NOT_READY.
constexpr int32_t TRIGGER_5V_NEEDED = 432;
constexpr int32_t TRIGGER_24V_NEEDED = 434;
constexpr int32_t TRIGGER_5V_NOT_READY = 436;
constexpr int32_t TRIGGER_24V_NOT_READY = 438;
constexpr int32_t TRIGGER_NOT_READY = 440;

// One row per output: while the condition is set the machine is in its on state, otherwise in its
// off state, with an event number for either.
struct OutputMachine
{
    const char* name;
    const char* on;
    const char* off;
    int32_t condition;
    int32_t onEvent;
    int32_t offEvent;
};

// Startup while the module starts, not ready on the conditions given, else ready; the not-ready state
// sends its trigger and the ready state the one after it.
struct ReadyMachine
{
    const char* name;
    const char* startup;
    const char* notReady;
    const char* ready;
    int32_t notReadyTrigger;
    std::initializer_list<int32_t> allTrue;
    std::initializer_list<int32_t> oneTrue;
    std::initializer_list<int32_t> oneFalse;
};

// Ties one value of a token to a trigger, so a switch-like token takes two calls, one for 1 and
// one for 0.
void sendToken(int32_t controller, int32_t token, int32_t value, int32_t trigger)
{
    auto* action = new TokenActionRegistrationSignal(token, trigger, "");
    action->setReply(0, value);
    OSUtil::Send(action, controller);
}

// Lets a query token be answered from the state of the named machine, whose on state carries
// ON_VALUE.
void sendAnswer(int32_t controller, int32_t token, const char* machine)
{
    auto* answer = new TokenActionRegistrationSignal(token);
    answer->addCondition(machine);
    OSUtil::Send(answer, controller);
}

}  // namespace

void VoltageEventItems::registerAll(int32_t controller)
{
    // No client is connected at the start, so local control counts as free before any trigger has
    // been sent.
    EventController::setConditions({CONDITION_LOCAL_FREE});
    GenericUtils::RegisterFilterDefault("DQNVout", CONDITION_NOT_READY, EVENT_FILTER, EVENT_FILTER);
    GenericUtils::RegisterNotReadyConditionUnchecked("DQN vout", CONDITION_NOT_READY, NOT_READY_INDEX, NOT_READY_INDEX);
    sendToken(controller, TOKEN_NEED5, 1, TRIGGER_5V_NEEDED);
    sendToken(controller, TOKEN_NEED5, 0, TRIGGER_5V_NEEDED + 1);
    sendToken(controller, TOKEN_NEED24, 1, TRIGGER_24V_NEEDED);
    sendToken(controller, TOKEN_NEED24, 0, TRIGGER_24V_NEEDED + 1);
    sendAnswer(controller, TOKEN_ACTUAL5, "DQN5VMachine");
    sendAnswer(controller, TOKEN_ACTUAL24, "DQN24VMachine");

    // Walks the triggers in step with the table: 426 sets CONDITION_LOCAL_FREE and 427 clears it,
    // up to 440 and 441 for CONDITION_NOT_READY. An entry inserted in the middle would shift the
    // triggers after it.
    int32_t trigger = TRIGGER_NO_CLIENT;
    for (int32_t condition : TRIGGER_CONDITIONS)
    {
        auto* entry = new RuleBaseEntry(trigger);
        if ((trigger - TRIGGER_NO_CLIENT) % 2 == 0)
            entry->addAction(new SetCondition(condition));
        else
            entry->addAction(new ClearCondition(condition));
        OSUtil::Send(new RBERegistrationSignal(entry), controller);
        ++trigger;
    }

    const OutputMachine outputs[] = {
        {"DQN5VMachine", "DQN5VOn", "DQN5VOff", CONDITION_5V_ON, 11122, 11123},
        {"DQN24VMachine", "DQN24VOn", "DQN24VOff", CONDITION_24V_ON, 11125, 11126},
    };
    // The off state has no conditions and so serves as the fallback; it has to come after the on
    // state.
    for (const OutputMachine& row : outputs)
        sendStateMachine(controller, row.name,
                         {{.name = row.on, .allTrue = {row.condition}, .userId = ON_VALUE, .stateEvent = row.onEvent},
                          {.name = row.off, .stateEvent = row.offEvent}});

    // An output is not ready when it is needed but is off or held by a remote client. Say 223 and
    // 220 are set and a client clears 222: the 5 V machine enters DQN5VNotReady and sends 436,
    // which sets 225; that moves the common machine to DQNVoltageNotReady, whose trigger 440 sets
    // 219. When the client leaves, 437 and then 441 clear them again, provided 24 V is ready.
    const ReadyMachine ready[] = {
        {"DQN5VReadyMachine", "DQN5VStartup", "DQN5VNotReady", "DQN5VReady", TRIGGER_5V_NOT_READY,
         {CONDITION_5V_NEEDED}, {}, {CONDITION_5V_ON, CONDITION_LOCAL_FREE}},
        {"DQN24VReadyMachine", "DQN24VStartup", "DQN24VNotReady", "DQN24VReady", TRIGGER_24V_NOT_READY,
         {CONDITION_24V_NEEDED}, {}, {CONDITION_24V_ON, CONDITION_LOCAL_FREE}},
        {"DQNVoltageReadyMachine", "DQNVoltageStartup", "DQNVoltageNotReady", "DQNVoltageReady", TRIGGER_NOT_READY,
         {}, {CONDITION_5V_NOT_READY, CONDITION_24V_NOT_READY}, {}},
    };
    for (const ReadyMachine& row : ready)
        sendStateMachine(controller, row.name,
                         {{.name = row.startup, .oneTrue = {CONDITION_STARTING}},
                          {.name = row.notReady,
                           .allTrue = row.allTrue,
                           .oneTrue = row.oneTrue,
                           .oneFalse = row.oneFalse,
                           .entry = {new SendInternalTrigger(row.notReadyTrigger)}},
                          {.name = row.ready, .entry = {new SendInternalTrigger(row.notReadyTrigger + 1)}}});
}
