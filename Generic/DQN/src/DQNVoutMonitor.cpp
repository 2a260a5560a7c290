#include "DQNVoutMonitor.h"

#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "GenericUtils.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateChangeAction.h"

namespace
{
constexpr uint32_t CONDITION_NOT_READY = 219;
constexpr int32_t EVENT_FILTER = 11124;
constexpr uint32_t NOT_READY_INDEX = 126;
constexpr int32_t TRIGGER_CLEAR = 91;
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';

RuleBaseEntry* rule(int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    return entry;
}
}  // namespace

void DQNVoutMonitor::registerRules(int32_t controller)
{
    GenericUtils::RegisterFilter("DQNVout", CONDITION_NOT_READY, EVENT_FILTER, EVENT_FILTER, NOT_READY_INDEX, "DQN vout", 0);
    GenericUtils::RegisterNotReadyConditionUnchecked("DQN vout", CONDITION_NOT_READY, NOT_READY_INDEX, NOT_READY_INDEX);
    const std::string owner = OSUtil::GetProcessName(OSUtil::GetCurrentPid());
    RuleBaseEntry* rules[] = {
        rule(TRIGGER_LOST, new SetCondition(CONDITION_NOT_READY)),
        rule(TRIGGER_BACK, new ClearCondition(CONDITION_NOT_READY)),
        rule(TRIGGER_CLEAR, new SendInternalEvent(owner, EVENT_ERRORS_CLEARED, 0, INTERNAL_EVENT_TYPE)),
    };
    for (RuleBaseEntry* entry : rules)
        OSUtil::Send(new RBERegistrationSignal(entry), controller);
}

void DQNVoutMonitor::poll()
{
    const bool on = (FPGADriver::instance()->GetRegister32(SUPPLY_REGISTER) & SUPPLY_BIT) != 0;
    if (on == supplyOn)
        return;
    if (on)
        EventController::sendTrigger(TRIGGER_BACK);
    else
    {
        EventController::sendError(ERROR_SUPPLY, 0);
        EventController::sendTrigger(TRIGGER_LOST);
    }
    supplyOn = on;
}

void DQNVoutMonitor::onEvent(const EventSignal& event)
{
    if (event.getEventId() != EVENT_ERRORS_CLEARED || supplyOn)
        return;
    (void)FPGADriver::instance()->OrToRegister32(SUPPLY_REGISTER, SUPPLY_BIT);
    supplyOn = true;
    // The next poll finds no change: the condition is cleared here, or the host would stay not ready.
    EventController::sendTrigger(TRIGGER_BACK);
}
