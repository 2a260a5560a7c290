// The container's update subscription: while updating is enabled and an object is held, the device
// tells the container's process of every change of the object under its name key in the update volume.
#include "ODF_LocalObjectContainer.h"

#include "ODFObject_TypeBase.h"
#include "ODF_LocalObjectContainerTrace.h"
#include "ODF_LocalObjectProxy.h"
#include "ODF_Signal_ObjectSubscriptionUpdate.h"
#include "Trace.h"

void ODF_LocalObjectContainer::updateUpdatingSM()
{
    if (!updatingDefined)
        return;
    const TraceScope& scope = ODF_LocalObjectContainerScope();
    TraceFlowGuard flow(scope);
    TRACE_STREAM(scope, 1, header(")::updateUpdatingSM"));
    const ODF_ObjectIdentity current = GetObjectIdentity();
    const bool due = updatingEnabled != lastSubscribedEnabled ||
                     (updatingEnabled && (!subscriptionKeys.IsSameNameKey(current) ||
                                          subscriptionKeys.GetDbVolume() != updateVolume));
    if (!due)
    {
        TRACE_STREAM(scope, 1, " NOP");
        return;
    }
    lastSubscribedEnabled = updatingEnabled;
    if (updatingEnabled && localObject != nullptr)
    {
        const ODF_ObjectIdentity keys(updateVolume, current.GetNameKey());
        const int32_t id = proxy->Subscribe(keys, this);
        MutexLock<RecursiveMutex> guard(proxy->lock());
        subscriptionKeys = keys;
        subsID = id;
        TRACE_STREAM(scope, 1, " subsID=" << subsID << ", update subscription keys=" << subscriptionKeys.ToJSONText());
        return;
    }
    (void)proxy->UnsubscribeAll(this);
    MutexLock<RecursiveMutex> guard(proxy->lock());
    subsID = 0;
    // Forgetting the keys lets the same name key, loaded again later, subscribe anew.
    subscriptionKeys = ODF_ObjectIdentity();
    TRACE_STREAM(scope, 1, " unsubscribe");
}

bool ODF_LocalObjectContainer::SetUpdatingEnabled(bool enable)
{
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        updatingEnabled = enable;
    }
    updateUpdatingSM();
    return IsUpdatingActive();
}

void ODF_LocalObjectContainer::SetUpdateVolume(const std::string& volume)
{
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        updateVolume = ODF_ObjectIdentity(volume, "").GetDbVolume();
    }
    updateUpdatingSM();
}

void ODF_LocalObjectContainer::subscriptionUpdate(ODF_Signal_ObjectSubscriptionUpdate& signal)
{
    const TraceScope& scope = ODF_LocalObjectContainerScope();
    TraceFlowGuard flow(scope);
    TRACE_STREAM(scope, 1, header(")::subscriptionUpdate:"));
    std::unique_ptr<ODFObject_TypeBase> object;
    const int32_t result = accept(signal.TakeObject(), object);
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        lastLoadResult = result;
        changed = false;
    }
    if (result == RESULT_SUCCESS)
    {
        if (localObject != nullptr && localObject->identity().IsSameObjectNumber(object->identity()))
            TRACE_STREAM(scope, 1, " same object, no update");
        else
        {
            TRACE_STREAM(scope, 1, " different object, update");
            install(std::move(object), SOURCE_ODF_UPDATE);
            // The device's object is kept; an entry that cannot take it now is written at the next check.
            (void)updatePersistenceSM();
        }
    }
    else if (result == RESULT_NOT_FOUND && clearOnDelete)
        (void)resetObject();
    TRACE_STREAM(scope, 1, StateText(false));
    broadcastUpdate();
}
