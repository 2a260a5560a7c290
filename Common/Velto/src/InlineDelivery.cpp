#include "InlineDelivery.h"

#include "ActingAsProcess.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "SigBase.h"

int InlineDelivery::Dispatch(RunnableObject& process, SigBase* signal)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int32_t from = deliverer.load(std::memory_order_acquire);
    const bool delivered = from != -1 && signal->getSender() == from;
    process.sigHandler(signal);
    if (delivered)
        queued.fetch_sub(1, std::memory_order_acq_rel);
    return 0;
}

void InlineDelivery::Deliver(RunnableObject& process, int32_t pid, SigBase* signal)
{
    const int32_t caller = OSUtil::GetCurrentPid();
    // A thread outside the process model is never the deliverer: it could not become itself again.
    int32_t first = -1;
    if (caller == -1 || (!deliverer.compare_exchange_strong(first, caller, std::memory_order_acq_rel) && first != caller))
    {
        OSUtil::Send(signal, pid);
        return;
    }
    std::unique_lock<std::recursive_mutex> held(lock, std::try_to_lock);
    if (!held.owns_lock() || !running || queued.load(std::memory_order_acquire) != 0)
    {
        queued.fetch_add(1, std::memory_order_acq_rel);
        OSUtil::Send(signal, pid);
        return;
    }
    const ActingAsProcess acting(pid);
    signal->setSender(caller);
    process.sigHandler(signal);
}
