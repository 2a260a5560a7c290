#include "SolventStateEventMachines.h"

#include "TorvilanEventRegistrar.h"

#include "StateDefinition.h"

namespace
{
using namespace TorvilanActions;

constexpr const char* SSV = "TorvilanSSV";
constexpr const char* REMOTE_SERVICE = "TorvilanRemoteService";
constexpr int32_t REPLY_IN_ANALYSIS = 851;

constexpr int32_t TOKEN_SSV_RLOC = 22701;
constexpr int32_t TOKEN_SSV_RLOC_QUERY = 22702;
constexpr int32_t TOKEN_PPMP_RLOC = 22805;
constexpr int32_t TOKEN_PPMP_RLOC_QUERY = 22806;

// A machine of a locked (or refused) state on one condition, with its event, and the default state with its.
StateMachine* twoStateEvents(const char* machine, const char* first, int32_t condition, int32_t firstEvent,
                             const char* second, int32_t secondEvent)
{
    return makeStateMachine(machine, {{.name = first, .oneTrue = {condition}, .userId = 1, .stateEvent = firstEvent},
                                      {.name = second, .userId = 0, .stateEvent = secondEvent}});
}

// A command of two values, each firing its own trigger and answered at once.
void onOff(const TorvilanEventRegistrar& r, int32_t token, int32_t offTrigger, int32_t onTrigger)
{
    r.command(token, 0, offTrigger, "");
    r.command(token, 1, onTrigger, "");
}

// The reservation trigger fires the action outside an analysis and is answered with 851 in one.
void reservation(const TorvilanEventRegistrar& r, int32_t number, StateChangeAction* action)
{
    r.rule(number, {}, {"Analysis", "AnalysisPending"}, {action});
    r.rule(number, {"Analysis"}, {}, {}, REPLY_IN_ANALYSIS, 1);
    r.rule(number, {"AnalysisPending"}, {}, {}, REPLY_IN_ANALYSIS, 1);
}

void defineLocks(const TorvilanEventRegistrar& r)
{
    r.rule(563, {set(307)});
    r.rule(564, {clear(307)});
    r.rule(565, {set(308)});
    r.rule(566, {clear(308)});
    r.machine(
        twoStateEvents("SSVStateEventMachine", "SSVStateEventLocked", 307, 23006, "SSVStateEventUnlocked", 23007));
    r.machine(
        twoStateEvents("PMPStateEventMachine", "PMPStateEventLocked", 308, 23030, "PMPStateEventUnlocked", 23031));
}

void defineReservations(const TorvilanEventRegistrar& r)
{
    r.ranks(TOKEN_SSV_RLOC_QUERY, "SSVRemoteServicesMachine");
    onOff(r, TOKEN_SSV_RLOC, 567, 568);
    r.rule(567, {eventTo(SSV, 80)});
    reservation(r, 568, eventTo(SSV, 81));
    r.rule(569, {clear(309)});
    r.rule(570, {set(309)});
    r.machine(twoStateEvents("SSVRemoteServicesMachine", "SSVRemoteServicesNotAllowed", 309, 23101,
                             "SSVRemoteServicesAllowed", 23100));

    r.ranks(TOKEN_PPMP_RLOC_QUERY, "PPMPRemoteServicesMachine");
    onOff(r, TOKEN_PPMP_RLOC, 571, 572);
    r.rule(571, {trigger(575)});
    reservation(r, 572, trigger(576));
    r.rule(573, {clear(310)});
    r.rule(574, {set(310)});
    r.machine(twoStateEvents("PPMPRemoteServicesMachine", "PPMPRemoteServicesNotAllowed", 310, 23103,
                             "PPMPRemoteServicesAllowed", 23102));
}

// The "NEED:" commands: token, the trigger of 0 and of 1, and the condition the triggers clear and set.
struct Need
{
    int32_t token;
    int32_t offTrigger;
    int32_t onTrigger;
    int32_t condition;
};
constexpr Need NEEDS[] = {
    {22900, 580, 579, 312}, {22902, 582, 581, 313}, {22904, 584, 583, 181}, {22906, 586, 585, 182}};

// A ready machine: start-up, not ready while the part is locked and needed, ready.
struct ReadyMachine
{
    const char* machine;
    const char* startup;
    const char* notReady;
    int32_t locked;
    int32_t needed;
    int32_t notReadyTrigger;
    const char* ready;
    int32_t readyTrigger;
    int32_t notReadyCondition;
};
constexpr ReadyMachine READY_MACHINES[] = {
    {"SSVLockReadyMachine", "SSVLockStartup", "SSVLockNotReady", 307, 312, 587, "SSVLockReady", 588, 314},
    {"PPMPLockReadyMachine", "PPMPLockStartup", "PPMPLockNotReady", 308, 313, 593, "PPMPLockReady", 594, 315},
    {"VLV1ReadyMachine", "VLV1ReadyStartup", "VLV1NotReady", 198, 181, 595, "VLV1Ready", 596, 318},
    {"VLV2ReadyMachine", "VLV2ReadyStartup", "VLV2NotReady", 199, 182, 597, "VLV2Ready", 598, 319},
};

void defineNeeds(const TorvilanEventRegistrar& r)
{
    for (const Need& need : NEEDS)
        onOff(r, need.token, need.offTrigger, need.onTrigger);
    for (const Need& need : NEEDS)
    {
        r.rule(need.offTrigger, {clear(need.condition)});
        r.rule(need.onTrigger, {set(need.condition)});
    }
    for (const ReadyMachine& m : READY_MACHINES)
        r.machine(makeStateMachine(
            m.machine, {{.name = m.startup, .oneTrue = {1}},
                        {.name = m.notReady, .allTrue = {m.locked, m.needed}, .entry = {trigger(m.notReadyTrigger)}},
                        {.name = m.ready, .entry = {trigger(m.readyTrigger)}}}));
    for (const ReadyMachine& m : READY_MACHINES)
    {
        r.rule(m.notReadyTrigger, {set(m.notReadyCondition)});
        r.rule(m.readyTrigger, {clear(m.notReadyCondition)});
    }
}

void defineRelays(const TorvilanEventRegistrar& r)
{
    r.configure(StateDefinition{
        .name = "StatLeak", .entry = {eventTo(REMOTE_SERVICE, 134)}, .exit = {eventTo(REMOTE_SERVICE, 135)}}
                    .make());
    r.rule(244, {eventTo(REMOTE_SERVICE, 136)});
    r.rule(245, {eventTo(REMOTE_SERVICE, 137)});
    r.configure(StateDefinition{.name = "Error", .exit = {trigger(615)}}.make());
    r.machine(makeStateMachine("AllowRemoteCLERMachine",
                               {{.name = "AllowRemoteCLER", .oneTrue = {5, 22, 14}, .entry = {trigger(614)}},
                                {.name = "DoNotAllowRemoteCLER"}}));
    r.rule(614, {set(328)});
    r.rule(615, {clear(328)});
    r.machine(makeStateMachine("RemoteCLERMachine",
                               {{.name = "RemoteCLEREnabled", .allTrue = {328}}, {.name = "RemoteCLERDisabled"}}));
    r.rule(613, {"RemoteCLEREnabled"}, {}, {trigger(91)});
}
}  // namespace

void defineSolventStateEventMachines(int32_t eventController)
{
    const TorvilanEventRegistrar r(eventController);
    defineLocks(r);
    defineReservations(r);
    defineNeeds(r);
    defineRelays(r);
}
