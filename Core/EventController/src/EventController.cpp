#include "EventController.h"

#include "BlockMap/BlockMap.h"
#include "EventSignal.h"
#include "OSUtil.h"
#include "TriggerSignal.h"

#include <atomic>
#include <map>
#include <mutex>

namespace
{
struct Controllers
{
    std::mutex lock;
    BlockMap<EventController*> byBlock;
    std::map<int32_t, uint32_t> groups;
};

Controllers& controllers()
{
    static Controllers all;
    return all;
}

class DefaultSender final : public EventController::Sender
{
public:
    void trigger(int32_t number) override
    {
        std::lock_guard<std::mutex> guard(controllers().lock);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (!controllers().byBlock.Contains(block))
            return;
        OSUtil::Send(new TriggerSignal(number), controllers().byBlock.Get(block)->GetPid());
    }
    void event(int32_t type, int32_t number, int32_t parameter) override
    {
        EventSignal::sendEvent(type, number, parameter, 0, 0, false);
    }
};

DefaultSender defaultSender;
std::atomic<EventController::Sender*> installed{&defaultSender};
}  // namespace

EventController::EventController() : AppProcess("EventController", PRIORITY, STACK_SIZE, 1) {}

EventController::~EventController() = default;

void EventController::sigHandler(SigBase* signal)
{
    if (auto* trigger = signalCast<TriggerSignal>(signal))
        keep(trigger);
    else
        handleSystemSignal(signal);
}

void EventController::keep(TriggerSignal* signal)
{
    {
        MutexLock guard(mutex);
        if (triggers.size() == MAX_KEPT_TRIGGERS)
            triggers.erase(triggers.begin());
        triggers.push_back(signal->getTrigger());
    }
    signal->free();
}

std::vector<int32_t> EventController::getTriggers() const
{
    MutexLock guard(mutex);
    return triggers;
}

EventController* EventController::getInstance()
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    return controllers().byBlock.Contains(block) ? controllers().byBlock.Get(block) : nullptr;
}

void EventController::enter(EventController* controller)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().byBlock.Insert(OSUtil::GetCurrentBlock(), controller);
}

void EventController::leave()
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().byBlock.Remove(OSUtil::GetCurrentBlock());
}

void EventController::sendTrigger(int32_t number)
{
    installed.load()->trigger(number);
}

void EventController::sendEvent(int32_t type, int32_t number, int32_t parameter)
{
    installed.load()->event(type, number, parameter);
}

void EventController::sendError(int32_t number, int32_t parameter)
{
    sendEvent('E', number, parameter);
    sendTrigger(TRIGGER_ERROR);
}

void EventController::registerGroupMember(int32_t block, uint32_t value)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    controllers().groups[block] |= value;
}

uint32_t EventController::getGroupMembers(int32_t block)
{
    std::lock_guard<std::mutex> guard(controllers().lock);
    const auto found = controllers().groups.find(block);
    return found != controllers().groups.end() ? found->second : 0;
}

EventController::Sender* EventController::installSender(Sender* sender)
{
    return installed.exchange(sender != nullptr ? sender : &defaultSender);
}
