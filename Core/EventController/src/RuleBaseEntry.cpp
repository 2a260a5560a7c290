/*
 * Implements a rule that belongs to a trigger: states that must or must not be current, an
 * optional reply and a list of actions. A rule is first filled with state names and actions, which
 * needs no access to the state machines. prepare() then turns the names into ids and readies the
 * actions, after which check() tests the rule against the current states and execute() runs it.
 * check() looks only at ids, so names not yet resolved have no influence on it.
 */
#include "RuleBaseEntry.h"

#include "Assertion.h"
#include "EventControllerContext.h"
#include "State.h"
#include "StateChangeAction.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope checkScope("EventControllerRuleBaseEntryCheck");
TraceScope executeScope("EventControllerRuleBaseEntryExecute");

bool isCurrent(const std::vector<State*>& currentStates, int32_t id)
{
    return std::any_of(currentStates.begin(), currentStates.end(), [id](const State* state) { return state->getId() == id; });
}
}  // namespace

RuleBaseEntry::RuleBaseEntry(int32_t trigger) : trigger(trigger) {}

RuleBaseEntry::~RuleBaseEntry() = default;

void RuleBaseEntry::addAction(StateChangeAction* action)
{
    actions.emplace_back(action);
}

// The sign selects the action and the magnitude is the condition: {5, -7} adds SetCondition(5) and
// then ClearCondition(7).
void RuleBaseEntry::addConditionChanges(std::initializer_list<int32_t> signedConditions)
{
    for (const int32_t condition : signedConditions)
    {
        if (condition > 0)
            addAction(new SetCondition(condition));
        else
            addAction(new ClearCondition(-condition));
    }
}

void RuleBaseEntry::insertTrueState(const std::string& name)
{
    trueStateNames.push_back(name);
}

void RuleBaseEntry::insertFalseState(const std::string& name)
{
    falseStateNames.push_back(name);
}

void RuleBaseEntry::setReply(int32_t newAck, int32_t newReplyCode)
{
    ack = newAck;
    replyCode = newReplyCode;
    // Marks the reply as set, so that an ack or code of 0 can be told from no reply.
    replyGiven = true;
}

void RuleBaseEntry::insertTrueState(int32_t id, const std::string& name)
{
    // Id 0 means that the resolver found no such state. It is not stored, since it would never
    // stand for a real state in check().
    if (id == 0)
    {
        PANIC(("EVC: RBE insertTrueState - state must exist. state= " + name).c_str());
        return;
    }
    trueStates.push_back(id);
}

void RuleBaseEntry::insertFalseState(int32_t id, const std::string& name)
{
    if (id == 0)
    {
        PANIC(("EVC: RBE insertFalseState - state must exist. state= " + name).c_str());
        return;
    }
    falseStates.push_back(id);
}

bool RuleBaseEntry::prepare(EventControllerContext& context, const StateResolver& resolver)
{
    for (const std::string& name : trueStateNames)
        insertTrueState(resolver(name), name);
    // Clearing the names keeps a second prepare() from adding the same ids again.
    trueStateNames.clear();
    for (const std::string& name : falseStateNames)
        insertFalseState(resolver(name), name);
    falseStateNames.clear();
    // The first action that fails ends the preparation: later actions stay unprepared, while the
    // ids resolved above are kept.
    for (const auto& action : actions)
        if (!action->prepare(context))
            return false;
    return true;
}

// All true states must be current and no false state may be. With true states 3 and 5 and false
// state 8, the current states 3, 5, 9 pass, while 3, 5, 8 fail. A rule without states passes in
// every situation.
bool RuleBaseEntry::check(const std::vector<State*>& currentStates) const
{
    for (int32_t id : trueStates)
    {
        if (!isCurrent(currentStates, id))
        {
            TRACE_PRINTF(checkScope, 2, "EVTC: ---- RBE trueState %d FAILED", id);
            return false;
        }
    }
    for (int32_t id : falseStates)
    {
        if (isCurrent(currentStates, id))
        {
            TRACE_PRINTF(checkScope, 2, "EVTC: ---- RBE falseState %d FAILED", id);
            return false;
        }
    }
    return true;
}

bool RuleBaseEntry::execute(EventControllerContext& context)
{
    TRACE_PRINTF(executeScope, 2, "EVTC: exec execute %zu action(s) of RBE (trig=%d)", actions.size(), trigger);
    // Actions run in the order in which they were added, and their results do not affect the
    // return value.
    for (const auto& action : actions)
        action->execute(context);
    return true;
}
