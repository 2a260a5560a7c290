/*
 * Describes the module's behaviour to the event controller as conditions, errors, state machines,
 * rules and commands. A command or process fires a numbered trigger; the rules for that number
 * test which states are active and then set or clear conditions, fire further triggers or send
 * events to a process. Changed conditions move the state machines, whose entry and exit actions
 * fire triggers in turn. The bare numbers are the only link between these parts, so a number
 * changed in one place must be changed wherever it is used. In each machine the last state has no
 * conditions and is the one left when no other applies.
 */
#include "TorvilanEvents.h"

#include "TorvilanEventRegistrar.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "StateDefinition.h"
#include "UserCondsRegistrationSignal.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
constexpr const char* PUMP = "PurgePump";
constexpr const char* MAIN = "TorvilanMain";
constexpr const char* SSV = "TorvilanSSV";

constexpr int32_t TOKEN_PPMP = 22804;
constexpr int32_t TOKEN_AINI = 22801;
constexpr int32_t TOKEN_PPMP_QUERY = 22808;
constexpr int32_t TOKEN_WPMP = 22810;

using Registrar = TorvilanEventRegistrar;
using namespace TorvilanActions;

// The four states in which the pump is neither switched on nor given work.
const std::vector<const char*>& stopStates()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. STOP_REFUSALS must name the same four states: one missing there would leave a command
    // neither carried out nor refused.
    static const std::vector<const char*> states = {"StatLeak", "StatShutdown", "TorvilanStateFanError", "Abort"};
    return states;
}

void defineOptionsAndErrors(int32_t pid)
{
    // The start-up waits for the pump, the selection valve and the pressure sensor, each clearing its own.
    EventController::setConditions({290, 295, 293, 320});
    // Condition 290 is set at once above, while 291, 292 and 321 are set by the rules for triggers
    // 534, 535 and 600. The present machines below also test 291 and 292.
    auto* options = new UserCondsRegistrationSignal("OptionConds", nullptr, 0, 0, 0, 0);
    options->addCondition(290, "Torvilan");
    options->addCondition(291, "SSV");
    options->addCondition(292, "PurgePump");
    options->addCondition(321, "PressureSensor");
    OSUtil::Send(options, pid);

    // Condition 294 is set by trigger 537 and cleared by trigger 563.
    GenericUtils::RegisterPermanentErrorDefault("SSVFailed", 294, 23000, 23002);
    // Conditions 301 and 317 each gather several causes: the start machines below set 301 for 315,
    // 299 or 300, and 317 for 314 or 316.
    GenericUtils::RegisterFilter("PurgePumpNotReady", 301, 23028, 23028, 0, "purge pump not ready", 0);
    GenericUtils::RegisterFilter("SSVNotReady", 317, 23008, 23008, 0, "SSV locked", 0);
    GenericUtils::RegisterFilter("VLV1Locked", 318, 23065, 23065, 0, "VLV1 locked", 0);
    GenericUtils::RegisterFilter("VLV2Locked", 319, 23085, 23085, 0, "VLV2 locked", 0);

    // Of these conditions, 299, 300, 316 and 329 are set and cleared by the rules of this module's
    // pump and valve machines.
    const struct
    {
        const char* text;
        uint32_t condition;
        uint32_t position;
    } notReady[] = {{"SSV locked", 314, 8},          {"purge pump not ready", 299, 10}, {"purge pump locked", 315, 11},
                    {"VLV1 locked", 318, 12},        {"VLV2 locked", 319, 13},          {"purge pump missing", 300, 27},
                    {"SSV missing", 316, 28},        {"purge pump busy", 329, 29}};
    for (const auto& each : notReady)
        GenericUtils::RegisterNotReadyCondition(each.text, each.condition, each.position, -1);
}

void defineStartup(const Registrar& r)
{
    r.rule(248, {trigger(250)});
    r.rule(534, {set(291)});
    r.rule(535, {set(292)});
    r.rule(600, {set(321)});
    // These three triggers clear the conditions that setConditions raised at the start.
    // WaitTorvilanStartup holds while one of its five conditions is set, so the start-up is done,
    // and trigger 4 fired, when the last of them clears.
    r.rule(538, {clear(295)});
    r.rule(536, {clear(293)});
    r.rule(599, {clear(320)});

    r.machine(
        makeStateMachine("TorvilanStartup", {{.name = "WaitTorvilanStartup", .oneTrue = {295, 293, 177, 178, 320}},
                                             {.name = "TorvilanStartupDone", .entry = {trigger(4)}}}));
    r.machine(makeStateMachine("TorvilanReset", {{.name = "WaitTorvilanReset", .oneTrue = {175, 176}},
                                                 {.name = "TorvilanResetDone", .entry = {trigger(229)}}}));
    // TorvilanStateFanError is one of the stop states, so condition 14 also blocks the pump's
    // commands.
    r.machine(makeStateMachine("TorvilanFan",
                               {{.name = "TorvilanStateFanError", .oneTrue = {14}}, {.name = "TorvilanStateFanOK"}}));
    // Condition 1 keeps this machine and the next in their start state, so no verdict is given
    // before it clears. Then, with 312 set and 291 clear, trigger 589 sets 316, which moves the
    // next machine to SSVStartNotReady; its trigger 592 sets 317, the condition of the SSVNotReady
    // filter. When 291 is set later, triggers 590 and 591 take both conditions back.
    r.machine(
        makeStateMachine("SSVPresentReadyMachine",
                         {{.name = "SSVPresentStartup", .oneTrue = {1}},
                          {.name = "SSVPresentNotReady", .allTrue = {312}, .allFalse = {291}, .entry = {trigger(589)}},
                          {.name = "SSVPresentReady", .entry = {trigger(590)}}}));
    r.machine(makeStateMachine("SSVStartNotReadyMachine",
                               {{.name = "SSVStarttartup", .oneTrue = {1}},
                                {.name = "SSVStartNotReady", .oneTrue = {314, 316}, .entry = {trigger(592)}},
                                {.name = "SSVStartReady", .entry = {trigger(591)}}}));

    r.rule(590, {clear(316)});
    r.rule(589, {set(316)});
    r.rule(591, {clear(317)});
    r.rule(592, {set(317)});
    r.rule(537, {set(294)});
    r.rule(2, {eventTo(SSV, 55)});
    r.rule(563, {clear(294), trigger(91)});
}

void definePumpMachines(const Registrar& r)
{
    // PPMP1Machine is busy while 297 is set, so this command completes when the initialisation
    // ends, whether the pump then turns on (539), turns off (542, 543) or goes straight to work
    // (541).
    r.command(TOKEN_PPMP, 1, 546, "PPMP1Done");
    r.command(TOKEN_PPMP, 0, 547, "PurgePumpOff");
    // These two complete at once, since no state is named; they set and clear condition 306, the
    // automatic initialisation.
    r.command(TOKEN_AINI, 1, 554, "");
    r.command(TOKEN_AINI, 0, 555, "");
    r.ranks(TOKEN_PPMP_QUERY, "PurgePumpMachine");
    // Trigger 616 sets 329 only while the pump is initialising or busy. Entering NotPresent,
    // Locked, On or Off fires 617, which clears 329 and so completes the command.
    r.command(TOKEN_WPMP, -1, 616, "NotWaitPurgePumpReady");

    r.machine(makeStateMachine("PPMP1Machine", {{.name = "PPMP1Busy", .oneTrue = {297}}, {.name = "PPMP1Done"}}));
    // The order of the states matters because their conditions overlap. While the pump works after
    // being switched on, 298 and 296 are both set, so Busy has to stand before On; when 298
    // clears, the pump is back in On. NotPresent and Locked come first and hide whatever the pump
    // was doing.
    r.machine(makeStateMachine(
        "PurgePumpMachine",
        {{.name = "PurgePumpNotPresent", .allFalse = {292}, .entry = {trigger(617)}, .userId = 5},
         {.name = "PurgePumpLocked",
          .allTrue = {302},
          .entry = {trigger(617), trigger(560)},
          .exit = {trigger(562)},
          .userId = 4,
          .stateEvent = 23024},
         {.name = "PurgePumpBusy", .allTrue = {298}, .userId = 3, .stateEvent = 23023},
         {.name = "PurgePumpOn", .allTrue = {296}, .entry = {trigger(617)}, .userId = 1, .stateEvent = 23022},
         {.name = "PurgePumpInit", .allTrue = {297}, .userId = 2, .stateEvent = 23021},
         {.name = "PurgePumpOff", .entry = {trigger(617)}, .userId = 0, .stateEvent = 23020}}));
    r.machine(makeStateMachine("PurgePumpAutoInitMachine",
                               {{.name = "PurgePumpAutoInitOn", .allTrue = {306}}, {.name = "PurgePumpAutoInitOff"}}));
    // The pump is not ready to work while it initialises, or when 306, 296 and 308 are all clear,
    // that is, when it is off and nothing would switch it on. In that case trigger 549 sets 299,
    // and the start machine below answers with 553, which sets 301.
    r.machine(makeStateMachine("PurgePumpOnReadyMachine",
                               {{.name = "PurgePumpOnStartup", .oneTrue = {1}},
                                {.name = "PurgePumpOnNotReady1", .oneTrue = {297}, .entry = {trigger(549)}},
                                {.name = "PurgePumpOnNotReady2", .allFalse = {306, 296, 308}, .entry = {trigger(549)}},
                                {.name = "PurgePumpOnReady", .entry = {trigger(548)}}}));
    r.rule(548, {clear(299)});
    r.rule(549, {set(299)});
    // Built like the valve's machine: 313 set with 292 clear means that the pump is needed but
    // missing, and trigger 551 sets 300.
    r.machine(makeStateMachine(
        "PurgePumpPresentReadyMachine",
        {{.name = "PurgePumpPresentStartup", .oneTrue = {1}},
         {.name = "PurgePumpPresentNotReady", .allTrue = {313}, .allFalse = {292}, .entry = {trigger(551)}},
         {.name = "PurgePumpPresentReady", .entry = {trigger(550)}}}));
    r.machine(makeStateMachine("PurgePumpStartNotReadyMachine",
                               {{.name = "PurgePumpStartStartup", .oneTrue = {1}},
                                {.name = "PurgePumpStartNotReady", .oneTrue = {315, 299, 300}, .entry = {trigger(553)}},
                                {.name = "PurgePumpStartReady", .entry = {trigger(552)}}}));
    r.rule(550, {clear(300)});
    r.rule(551, {set(300)});
    r.rule(552, {clear(301)});
    r.rule(553, {set(301)});
    r.rule(554, {set(306)});
    r.rule(555, {clear(306)});
}

// The refusals of a pump command from each state that refuses it: (state, code).
struct Refusal
{
    const char* state;
    int32_t code;
};
constexpr Refusal STOP_REFUSALS[] = {
    {"StatLeak", 23023}, {"StatShutdown", 23024}, {"TorvilanStateFanError", 23025}, {"Abort", 23021}};

// The pump's work is refused by an event 129 with the code, which it returns as the command's reply.
void refuseWork(const Registrar& r, int32_t number, std::initializer_list<Refusal> refusals)
{
    // Each state gets a rule of its own, because the names within one rule must all be active
    // together.
    for (const Refusal& each : refusals)
        r.rule(number, {each.state}, {}, {eventTo(PUMP, 129, each.code)});
    for (const Refusal& each : STOP_REFUSALS)
        r.rule(number, {each.state}, {}, {eventTo(PUMP, 129, each.code)});
}

std::vector<const char*> withStopStates(std::initializer_list<const char*> states)
{
    // The given names come first and the four stop states follow, so four names give a list of
    // eight.
    std::vector<const char*> result(states);
    result.insert(result.end(), stopStates().begin(), stopStates().end());
    return result;
}

void definePumpCommands(const Registrar& r)
{
    // A trigger can have several rules, and each is tested by itself. This one has no states, so
    // trigger 91 is fired for every 546, also when another rule refuses the command.
    r.rule(546, {trigger(91)});
    // Setting 297 moves the pump to PurgePumpInit, the state in which the rules for 539 and 541
    // accept the outcome.
    r.rule(546, {"PurgePumpOff"}, stopStates(), {set(297), eventTo(PUMP, 127)});
    r.rule(546, {"PurgePumpNotPresent"}, {}, {}, 23029);
    r.rule(546, {"PurgePumpLocked"}, {}, {}, 23022);
    for (const Refusal& each : STOP_REFUSALS)
        r.rule(546, {each.state}, {}, {}, each.code);
    r.rule(547, {"PurgePumpLocked"}, {}, {}, 23022);
    r.rule(547, {"PurgePumpNotPresent"}, {}, {}, 23029);
    // The command is passed on only from On, Init or Busy. A pump that is already off gets no
    // event, and a locked or absent one gets the reply codes above.
    r.rule(547, {}, {"PurgePumpOff", "PurgePumpLocked", "PurgePumpNotPresent"}, {eventTo(PUMP, 128)});
    // These are the pump's outcomes. 539 ends the initialisation with the pump on; 542 and 543
    // clear everything, which leaves it off; 540 ends the work; 541 goes from the initialisation
    // straight to work, with the pump counted as on.
    r.rule(539, {"PurgePumpInit"}, {}, {set(296), clear(297)});
    r.rule(542, {clear(298), clear(296), clear(297)});
    r.rule(543, {clear(298), clear(296), clear(297)});
    r.rule(540, {"PurgePumpBusy"}, {}, {clear(298)});
    r.rule(541, {"PurgePumpInit"}, {}, {clear(297), set(298), set(296)});

    // Event 129 with parameter 0 tells the pump to work, and with a code it refuses the work. From
    // Off with the automatic initialisation on, the work waits: 297 and event 130 come first, 541
    // then makes the pump busy, and 540 leaves it in On. From Off without it, the work is refused
    // with 23028.
    r.rule(544, {"PurgePumpOn"}, stopStates(), {set(298), eventTo(PUMP, 129)});
    r.rule(544, {"PurgePumpOff", "PurgePumpAutoInitOn"}, stopStates(), {set(297), eventTo(PUMP, 130)});
    r.rule(544, {"PurgePumpOff"}, {"PurgePumpAutoInitOn"}, {eventTo(PUMP, 129, 23028)});
    refuseWork(r, 544, {{"PurgePumpNotPresent", 23029}, {"PurgePumpInit", 23028}, {"PurgePumpBusy", 23028},
                        {"PurgePumpLocked", 23022}});
    // Unlike 544, this work is accepted from both On and Off without an initialisation. Started
    // from Off, it sets 298 alone, so the pump falls back to Off when 540 clears it.
    r.rule(545, {}, withStopStates({"PurgePumpNotPresent", "PurgePumpLocked", "PurgePumpBusy", "PurgePumpInit"}),
           {set(298), eventTo(PUMP, 129)});
    refuseWork(r, 545, {{"PurgePumpNotPresent", 23029}, {"PurgePumpBusy", 23028}, {"PurgePumpInit", 23028},
                        {"PurgePumpLocked", 23022}});

    // These triggers are passed to the pump as events in every state, without a test.
    const struct
    {
        int32_t trigger;
        int32_t event;
    } blocks[] = {{240, 136}, {241, 137}, {107, 134}, {156, 135}, {80, 138}, {81, 139}};
    for (const auto& each : blocks)
        r.rule(each.trigger, {eventTo(PUMP, each.event)});
    // Triggers 560 and 562 come from entering and leaving PurgePumpLocked and go to both
    // processes. 561 tells the pump alone, with parameter 1, that a lock request ended without a
    // lock.
    r.rule(560, {eventTo(PUMP, 131), eventTo(MAIN, 131)});
    r.rule(562, {eventTo(MAIN, 132), eventTo(PUMP, 132)});
    r.rule(561, {eventTo(PUMP, 131, 1)});

    r.rule(616, {}, {"PurgePumpNotPresent", "PurgePumpLocked", "PurgePumpOn", "PurgePumpOff"}, {set(329)});
    r.rule(617, {clear(329)});
    r.machine(makeStateMachine("WaitPurgePumpReadyMachine",
                               {{.name = "WaitPurgePumpReady", .oneTrue = {329}}, {.name = "NotWaitPurgePumpReady"}}));
}

void definePumpRemote(const Registrar& r)
{
    // A locked pump answers with parameter 0 and holds 311 until trigger 578; otherwise the answer
    // has parameter 1 and nothing is held.
    r.rule(577, {"PurgePumpLocked"}, {}, {eventTo(PUMP, 133), set(311)});
    r.rule(577, {}, {"PurgePumpLocked"}, {eventTo(PUMP, 133, 1)});
    r.rule(578, {clear(311)});
    // Busy stands before Requested, so a request made through 303 waits until 311 is clear. Its
    // entry then fires 559, which removes an existing lock.
    r.machine(makeStateMachine("PurgePumpRemoteAllowedRequestMachine",
                               {{.name = "PurgePumpRemoteAllowedRequestBusy", .oneTrue = {311}},
                                {.name = "PurgePumpRemoteAllowedRequestRequested",
                                 .oneTrue = {303},
                                 .entry = {trigger(574), trigger(559), eventTo(PUMP, 81)},
                                 .exit = {trigger(573), eventTo(PUMP, 80)}},
                                {.name = "PurgePumpRemoteAllowedRequestIdle"}}));
    // A lock or unlock request waits here while the pump works or initialises. For example, 556
    // sets 304 during work; when 540 clears 298, this machine enters LockRequested and fires 558,
    // which sets 302 and so locks the pump.
    r.machine(makeStateMachine("PurgePumpRemoteLockRequestMachine",
                               {{.name = "PurgePumpRemoteLockBusy", .oneTrue = {298, 297}},
                                {.name = "PurgePumpRemoteLockRequested", .oneTrue = {304}, .entry = {trigger(558)}},
                                {.name = "PurgePumpRemoteUnlockRequested", .oneTrue = {305}, .entry = {trigger(559)}},
                                {.name = "PurgePumpRemoteLockIdle"}}));
    // Shows a waiting request without regard to the pump's work, so that the rules for 576 can
    // find and cancel one that the machine above still holds back.
    r.machine(makeStateMachine("PurgePumpRemoteLockReplyMachine",
                               {{.name = "PurgePumpRemoteLockRequestedReply", .oneTrue = {304}},
                                {.name = "PurgePumpRemoteUnlockRequestedReply", .oneTrue = {305}},
                                {.name = "PurgePumpRemoteLockIdleReply"}}));
    // Besides raising 303, trigger 576 drops a waiting lock or unlock request and reports the
    // result through 561 or 562.
    r.rule(576, {set(303)});
    r.rule(576, {"PurgePumpRemoteLockRequestedReply"}, {}, {trigger(561), clear(304)});
    r.rule(576, {"PurgePumpRemoteUnlockRequestedReply"}, {}, {trigger(562), clear(305)});
    r.rule(575, {clear(303)});
    // A lock is accepted only while no allowed request is in progress; otherwise 561 reports at
    // once that it did not happen.
    r.rule(556, {"PurgePumpRemoteAllowedRequestIdle"}, {}, {set(304)});
    r.rule(556, {}, {"PurgePumpRemoteAllowedRequestIdle"}, {trigger(561)});
    r.rule(557, {set(305)});
    // Carries out the lock: the request and the pump's working conditions go together, so that
    // after an unlock the pump is Off and not in an old state.
    r.rule(558, {set(302), clear(304), clear(298), clear(296), clear(297), trigger(91)});
    r.rule(559, {clear(302), clear(305)});
}
}  // namespace

// Sends everything to the given controller. The conditions are set first, because the machines
// test them, and the pump's machines are registered before the rules that name their states.
void defineTorvilanEvents(int32_t eventController)
{
    const Registrar r(eventController);
    defineOptionsAndErrors(eventController);
    defineStartup(r);
    definePumpMachines(r);
    definePumpCommands(r);
    definePumpRemote(r);
}
