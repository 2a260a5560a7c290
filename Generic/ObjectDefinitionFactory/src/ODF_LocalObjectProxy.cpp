#include "ODF_LocalObjectProxy.h"

#include "ODF_LocalObjectContainer.h"
#include "ODF_Signal_ObjectSubscriptionUpdate.h"
#include "ODF_Signal_UpdateSubscription.h"
#include "ObjectDefinitionFactory.h"
#include "OSUtilReceive.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <algorithm>

ODF_LocalObjectProxy& ODF_LocalObjectProxy::Instance()
{
    static ODF_LocalObjectProxy proxy;
    return proxy;
}

void ODF_LocalObjectProxy::AddContainer(ODF_LocalObjectContainer* container)
{
    MutexLock<RecursiveMutex> guard(mutex);
    if (std::find(containers.begin(), containers.end(), container) == containers.end())
        containers.push_back(container);
}

void ODF_LocalObjectProxy::RemoveContainer(ODF_LocalObjectContainer* container)
{
    (void)UnsubscribeAll(container);
    MutexLock<RecursiveMutex> guard(mutex);
    std::erase(containers, container);
}

std::string ODF_LocalObjectProxy::ListText()
{
    MutexLock<RecursiveMutex> guard(mutex);
    std::string text = "ODF_LocalObjectProxy:";
    for (const ODF_LocalObjectContainer* container : containers)
        text += "\n " + container->LocIdText();
    return text;
}

std::vector<ODF_LocalObjectContainer*> ODF_LocalObjectProxy::inRange(int32_t locIdStart, int32_t locIdEnd)
{
    const int32_t last = locIdEnd < 0 ? locIdStart : locIdEnd;
    std::vector<ODF_LocalObjectContainer*> selected;
    for (ODF_LocalObjectContainer* container : containers)
        if (container->GetLOCID() >= locIdStart && container->GetLOCID() <= last)
            selected.push_back(container);
    return selected;
}

std::string ODF_LocalObjectProxy::StateText(int32_t locIdStart, int32_t locIdEnd, bool verbose)
{
    MutexLock<RecursiveMutex> guard(mutex);
    std::string text;
    for (const ODF_LocalObjectContainer* container : inRange(locIdStart, locIdEnd))
        text += "\n" + container->StateText(verbose);
    return text;
}

void ODF_LocalObjectProxy::SetEmulateEmptyEntryOnNextWakeup(int32_t locIdStart, int32_t locIdEnd, bool value)
{
    TRACE_FORCE_STREAM("ODF_LocalObjectProxy::SetEmulateEmptyEntryOnNextWakeup(" << locIdStart << "," << locIdEnd << ","
                                                                                << (value ? 1 : 0) << "):");
    MutexLock<RecursiveMutex> guard(mutex);
    for (ODF_LocalObjectContainer* container : inRange(locIdStart, locIdEnd))
    {
        container->SetEmulateEmptyEntry(value);
        TRACE_FORCE_STREAM(container->StateText(false));
    }
}

int32_t ODF_LocalObjectProxy::sendSubscription(const ODF_ObjectIdentity& keys, ODF_LocalObjectContainer* container,
                                               bool subscribe)
{
    ODF_Signal_UpdateSubscription::Request request;
    request.subscriber = getHandle();
    request.query = keys;
    request.subscribe = subscribe;
    // Told at once of the object held, the device records it as the subscription's last result; without
    // that, a delete as the first change would match the empty result and never reach the container.
    request.notifyNow = subscribe;
    // The cookie tells the device apart two containers of one process on the same keys.
    request.cookie = container->GetLOCID();
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_UpdateSubscription(request));
    SignalHandle<ODF_Signal_UpdateSubscription> answer =
        ReceiveSignal<ODF_Signal_UpdateSubscription>(OSUtil::RECEIVE_WAIT_FOREVER);
    return answer != nullptr ? answer->getSubscriptionId() : 0;
}

int32_t ODF_LocalObjectProxy::Subscribe(const ODF_ObjectIdentity& keys, ODF_LocalObjectContainer* container)
{
    (void)UnsubscribeAll(container);
    const int32_t id = sendSubscription(keys, container, true);
    MutexLock<RecursiveMutex> guard(mutex);
    subscriptionOwners[id] = container;
    subscriptionTable[id] = keys;
    return id;
}

int32_t ODF_LocalObjectProxy::UnsubscribeAll(ODF_LocalObjectContainer* container)
{
    int32_t lastRemoved = 0;
    for (;;)
    {
        int32_t id = 0;
        ODF_ObjectIdentity keys;
        {
            MutexLock<RecursiveMutex> guard(mutex);
            const auto found = std::find_if(subscriptionOwners.begin(), subscriptionOwners.end(),
                                            [&](const auto& entry) { return entry.second == container; });
            if (found == subscriptionOwners.end())
                return lastRemoved;
            id = found->first;
            keys = subscriptionTable[id];
            // Out of the tables before the wait, so that an update still queued for it is dropped.
            subscriptionOwners.erase(found);
            subscriptionTable.erase(id);
        }
        (void)sendSubscription(keys, container, false);
        lastRemoved = id;
    }
}

int32_t ODF_LocalObjectProxy::handleSignal(SigBase* signal)
{
    SignalHandle<> owned(signal);
    if (auto* update = signalCast<ODF_Signal_ObjectSubscriptionUpdate>(signal))
    {
        ODF_LocalObjectContainer* owner = nullptr;
        {
            MutexLock<RecursiveMutex> guard(mutex);
            const auto found = subscriptionOwners.find(update->getSubscriptionId());
            if (found != subscriptionOwners.end())
                owner = found->second;
        }
        // Updates run in the owner's process, which alone ends the container's subscriptions.
        if (owner != nullptr)
            owner->subscriptionUpdate(*update);
    }
    return 0;
}

bool ODF_LocalObjectProxy::consume(SigBase* signal)
{
    (void)handleSignal(signal);
    return true;
}
