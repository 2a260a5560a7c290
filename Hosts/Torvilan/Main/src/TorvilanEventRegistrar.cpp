/*
 * Wraps each rule, state machine, command and state configuration in a registration signal and
 * sends it to the pid given at construction. The registrar keeps no copy, so an object passed in
 * belongs to the signal once the method is called. The functions in TorvilanActions create the
 * actions that rules and states carry.
 */
#include "TorvilanEventRegistrar.h"

#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "StateChangeAction.h"
#include "StateConfigSignal.h"
#include "TokenActionRegistrationSignal.h"

namespace
{
constexpr int32_t INTERNAL_EVENT = 'x';
}  // namespace

void TorvilanEventRegistrar::rule(int32_t number, Names active, std::vector<const char*> inactive, Actions actions,
                                  int32_t replyCode, int32_t ack) const
{
    auto* entry = new RuleBaseEntry(number);
    for (const char* name : active)
        entry->insertTrueState(name);
    for (const char* name : inactive)
        entry->insertFalseState(name);
    for (StateChangeAction* action : actions)
        entry->addAction(action);
    // Without a reply code the acknowledgement is ignored, so a rule that passes only an ack
    // replies nothing.
    if (replyCode != 0)
        entry->setReply(ack, replyCode);
    OSUtil::Send(new RBERegistrationSignal(entry), pid);
}

void TorvilanEventRegistrar::machine(StateMachine* machine) const
{
    OSUtil::Send(new STMRegistrationSignal(machine), pid);
}

void TorvilanEventRegistrar::ranks(int32_t token, const char* machineName) const
{
    auto* action = new TokenActionRegistrationSignal(token);
    action->addCondition(machineName);
    OSUtil::Send(action, pid);
}

void TorvilanEventRegistrar::command(int32_t token, int32_t value, int32_t number, const char* state) const
{
    auto* action = new TokenActionRegistrationSignal(token, number, state);
    // 0 is a real argument value, so a command without an argument must pass a negative one, such
    // as -1.
    if (value >= 0)
        action->setReply(0, value);
    OSUtil::Send(action, pid);
}

void TorvilanEventRegistrar::configure(State* state) const { OSUtil::Send(new StateConfigSignal(state), pid); }

namespace TorvilanActions
{
StateChangeAction* trigger(int32_t number) { return new SendInternalTrigger(number); }

StateChangeAction* set(int32_t condition) { return new SetCondition(condition); }

StateChangeAction* clear(int32_t condition) { return new ClearCondition(condition); }

StateChangeAction* eventTo(const char* process, int32_t event, int32_t parameter)
{
    // The fixed type marks the event as one sent by these rules.
    return new SendInternalEvent(process, event, parameter, INTERNAL_EVENT);
}
}  // namespace TorvilanActions
