/*
 * Forwards signal events to one observer for the whole program and drops them while none is
 * installed.
 */
#include "SignalObserver.h"

#include <atomic>

namespace
{
// Constant-initialised, so that objects made by other files' static initialisers find it.
constinit std::atomic<SignalObserver*> installed{nullptr};
}  // namespace

void SignalObserver::Install(SignalObserver* observer)
{
    // Replaces the previous observer without deleting it; null turns reporting off.
    installed.store(observer);
}

void SignalObserver::ObjectCreated(const SignalType& record)
{
    // Loaded once, so the test and the call use the same pointer even if Install runs in between.
    // A replaced observer must therefore outlive calls still in progress.
    if (SignalObserver* observer = installed.load())
        observer->objectCreated(record);
}

void SignalObserver::ObjectDeleted(const SignalType& record)
{
    if (SignalObserver* observer = installed.load())
        observer->objectDeleted(record);
}

void SignalObserver::OwnerMoved(int32_t oldOwner, int32_t newOwner)
{
    if (SignalObserver* observer = installed.load())
        observer->ownerMoved(oldOwner, newOwner);
}

void SignalObserver::SignalQueued(int32_t pid)
{
    if (SignalObserver* observer = installed.load())
        observer->signalQueued(pid);
}

void SignalObserver::SignalSent(const SigBase* signal, int32_t receiverPid)
{
    if (SignalObserver* observer = installed.load())
        observer->signalSent(signal, receiverPid);
}
