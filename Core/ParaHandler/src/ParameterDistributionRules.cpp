/*
 * Sends the event controller two state machines and their rules, which turn distribution requests
 * into events for the ParameterHandler. A request sets the running condition, and the entry action
 * of the running state then sends event 0 or 1. The rules also remember a request that arrives
 * while a distribution is running.
 */
#include "ParameterDistributionRules.h"

#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"

namespace
{
constexpr int32_t INTERNAL_EVENT_TYPE = 120;

// One machine: its "Re" state, its distributing state (whose entry sends the handler the event) and
// its idle state; the conditions of the first two; the request trigger.
struct Distribution
{
    const char* machine;
    const char* again;
    const char* running;
    const char* idle;
    int32_t againCondition;
    int32_t runningCondition;
    int32_t event;
    int32_t request;
};

// Both machines listen to this one trigger, so a finished distribution is reported to both.
constexpr int32_t TRIGGER_DONE = 49;

const Distribution DISTRIBUTIONS[] = {
    {"ParamDistribution", "ReDistribute", "Distributeing", "Idle", 41, 40, 0, 48},
    {"ParamAllDistribution", "ReAllDistribute", "AllDistributeing", "AllIdle", 43, 42, 1, 47},
};

void send(RuleBaseEntry* rule, int32_t pid)
{
    OSUtil::Send(new RBERegistrationSignal(rule), pid);
}
}  // namespace

// The machine is sent before the rules that name its states. For "ParamDistribution", request 48
// sets condition 40, and a second rule tied to the "Distributeing" state sets 41.
void ParameterDistributionRules::registerWith(int32_t eventControllerPid)
{
    for (const Distribution& each : DISTRIBUTIONS)
    {
        auto* machine = new StateMachine(each.machine);
        auto* again = new State(each.again);
        again->setConditions(State::allTrue, {each.againCondition});
        auto* running = new State(each.running);
        running->setConditions(State::allTrue, {each.runningCondition});
        running->addEntryAction(new SendInternalEvent("ParameterHandler", each.event, 0, INTERNAL_EVENT_TYPE));
        machine->addState(again);
        machine->addState(running);
        machine->addState(new State(each.idle));
        OSUtil::Send(new STMRegistrationSignal(machine), eventControllerPid);

        auto* request = new RuleBaseEntry(each.request);
        request->addAction(new SetCondition(each.runningCondition));
        send(request, eventControllerPid);
        auto* requestAgain = new RuleBaseEntry(each.request);
        requestAgain->insertTrueState(each.running);
        requestAgain->addAction(new SetCondition(each.againCondition));
        send(requestAgain, eventControllerPid);
        // The done trigger clears the again condition in any case, but the running condition only
        // by a rule tied to the again state being false. A request remembered in between therefore
        // keeps the running condition set.
        auto* done = new RuleBaseEntry(TRIGGER_DONE);
        done->addAction(new ClearCondition(each.againCondition));
        send(done, eventControllerPid);
        auto* doneIdle = new RuleBaseEntry(TRIGGER_DONE);
        doneIdle->insertFalseState(each.again);
        doneIdle->addAction(new ClearCondition(each.runningCondition));
        send(doneIdle, eventControllerPid);
    }
}
