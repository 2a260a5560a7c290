/*
 * Builds the sampler's rules and sends each to the event controller in a registration signal. A
 * rule pairs a trigger number with its actions, and the rules that inform the sampler address it
 * by process name. The block's groups are registered ahead of the rules, and condition 308 gets
 * its name and filter after the rules that set and clear it.
 */
#include "SamplerRules.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"

namespace
{
constexpr const char* MAIN = "PelkoSamplerMain";
constexpr int32_t INTERNAL_EVENT_TYPE = 120;
constexpr uint32_t MEMBER_GROUPS = 2;
// 6 is binary 110 and contains the bit of 2, so the block may also send to the group it joins.
constexpr uint32_t SENDER_GROUPS = 6;
constexpr uint32_t NOT_READY_POSITION = 8;
constexpr int32_t FILTER_REPLY = 29585;
constexpr int32_t FILTER_EVENT = 29555;

RuleBaseEntry* eventRule(int32_t trigger, int32_t event)
{
    auto* rule = new RuleBaseEntry(trigger);
    rule->addAction(new SendInternalEvent(MAIN, event, 0, INTERNAL_EVENT_TYPE));
    return rule;
}
}  // namespace

void SamplerRules::registerWith(InitSignal& signal)
{
    const int32_t controller = signal.getPid("EventController");
    const int32_t block = OSUtil::GetCurrentBlock();
    EventController::registerGroupMember(block, MEMBER_GROUPS);
    EventController::registerGroupSender(block, SENDER_GROUPS);

    // Built by hand, since eventRule adds a single action and trigger 94 also has to raise trigger
    // 229.
    auto* startUp = new RuleBaseEntry(94);
    startUp->addAction(new SendInternalTrigger(229));
    startUp->addAction(new SendInternalEvent(MAIN, EVENT_STARTUP, 0, INTERNAL_EVENT_TYPE));
    auto* reset = eventRule(93, EVENT_RESET);
    reset->insertTrueState("NoReset");
    auto* setNotReady = new RuleBaseEntry(564);
    setNotReady->addAction(new SetCondition(CONDITION_ROBOT_NOT_READY));
    auto* clearNotReady = new RuleBaseEntry(565);
    clearNotReady->addAction(new ClearCondition(CONDITION_ROBOT_NOT_READY));
    // Each rule is allocated with new and handed over in its signal; no pointer to it is used
    // after the send.
    for (RuleBaseEntry* rule : {startUp, eventRule(4, EVENT_SAMPLER_STARTUP_DONE), reset,
                                eventRule(567, EVENT_DISTRIBUTE_STARTUP_DONE), setNotReady, clearNotReady})
        OSUtil::Send(new RBERegistrationSignal(rule), controller);

    GenericUtils::RegisterNotReadyCondition("RobotNotReady", CONDITION_ROBOT_NOT_READY, NOT_READY_POSITION, -1);
    GenericUtils::RegisterFilterDefault("RobotNotReady", CONDITION_ROBOT_NOT_READY, FILTER_REPLY, FILTER_EVENT);

    auto* forward = new RuleBaseEntry(248);
    forward->addAction(new SendInternalTrigger(252));
    OSUtil::Send(new RBERegistrationSignal(forward), controller);
}
