#include "InlineDelivery.h"

#include "ActingAsProcess.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "SigBase.h"

namespace
{
// Counts a handler as running for its scope, also when a kill unwinds it.
class Running
{
public:
    explicit Running(int& count) : count(count) { ++count; }
    ~Running() { --count; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    int& count;
};
} // namespace

InlineDelivery::InlineDelivery(RunnableObject& process) : process(process)
{
    for (std::atomic<int32_t>& deliverer : deliverers)
        deliverer.store(-1, std::memory_order_relaxed);
}

bool InlineDelivery::Admits(int32_t pid)
{
    for (std::atomic<int32_t>& deliverer : deliverers)
    {
        int32_t held = deliverer.load(std::memory_order_acquire);
        if (held == -1 && deliverer.compare_exchange_strong(held, pid, std::memory_order_acq_rel))
            return true;
        // Another thread of the same process may have taken the slot meanwhile.
        if (held == pid)
            return true;
    }
    return false;
}

bool InlineDelivery::IsDeliverer(int32_t pid) const
{
    for (const std::atomic<int32_t>& deliverer : deliverers)
        if (deliverer.load(std::memory_order_acquire) == pid)
            return true;
    return false;
}

void InlineDelivery::Handle(SigBase* signal)
{
    const Running counted(handling);
    process.sigHandler(signal);
}

int InlineDelivery::Dispatch(SigBase* signal)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const bool delivered = signal->getSender() != -1 && IsDeliverer(signal->getSender());
    Handle(signal);
    if (delivered)
        queued.fetch_sub(1, std::memory_order_acq_rel);
    return 0;
}

void InlineDelivery::Deliver(int32_t pid, SigBase* signal)
{
    const int32_t caller = OSUtil::GetCurrentPid();
    // A thread outside the process model is never a deliverer: it could not become itself again.
    if (caller == -1 || !Admits(caller))
    {
        OSUtil::Send(signal, pid);
        return;
    }
    std::unique_lock<std::recursive_mutex> held(lock, std::try_to_lock);
    if (!held.owns_lock() || !running || handling > 0 || queued.load(std::memory_order_acquire) != 0)
    {
        queued.fetch_add(1, std::memory_order_acq_rel);
        OSUtil::Send(signal, pid);
        return;
    }
    const ActingAsProcess acting(pid);
    signal->setSender(caller);
    Handle(signal);
}
