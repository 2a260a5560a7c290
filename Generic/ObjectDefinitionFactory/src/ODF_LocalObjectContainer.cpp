#include "ODF_LocalObjectContainer.h"

#include "CARegEntry.h"
#include "ODFObject_TypeBase.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_LocalObjectContainerTrace.h"
#include "ODF_LocalObjectListener.h"
#include "ODF_LocalObjectProxy.h"
#include "ODF_LocalObjectQuerySync.h"
#include "ObjectDefinitionFactory.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "Trace.h"
#include "TraceRegistry.h"

#include <algorithm>
#include <atomic>

namespace
{
const TraceScope& containerScope = ODF_LocalObjectContainerScope();
// Shared by every block and core; a number is never handed out twice.
std::atomic<int32_t> locIdCounter{0};

const char* loadResultText(int32_t result)
{
    switch (result)
    {
    case ODF_LocalObjectContainer::RESULT_SUCCESS: return "success";
    case ODF_LocalObjectContainer::RESULT_NOT_FOUND: return "NOT FOUND";
    case ODF_LocalObjectContainer::RESULT_NOT_STORED: return "NOT STORED";
    default: return "TYPE MISMATCH";
    }
}

const char* loadSourceText(int32_t source)
{
    switch (source)
    {
    case ODF_LocalObjectContainer::SOURCE_ODF_DIRECT: return "ODF direct";
    case ODF_LocalObjectContainer::SOURCE_ODF_UPDATE: return "ODF update";
    case ODF_LocalObjectContainer::SOURCE_REGISTRY: return "registry";
    default: return "[EMPTY]";
    }
}
}  // namespace

const TraceScope& ODF_LocalObjectContainerScope()
{
    static TraceScope scope("ODF_LocalObjectContainer");
    return scope;
}

const TraceScope& ODF_LocalObjectGlobalScope()
{
    static const TraceScope* scope = TraceRegistry::instance().findScope("Global");
    return *scope;
}

ODF_LocalObjectContainer::ODF_LocalObjectContainer(const std::string& name, uint32_t typeClassId,
                                                   CARegEntry* persistenceEntry, bool updatingDefined)
    : LOCID(locIdCounter.fetch_add(1)),
      name(name),
      typeClassId(typeClassId),
      persistenceEntry(persistenceEntry),
      updatingDefined(updatingDefined),
      proxy(&ODF_LocalObjectProxy::Instance()),
      persistenceEnabled(persistenceEntry != nullptr),
      updatingEnabled(updatingDefined)
{
    proxy->AddContainer(this);
}

ODF_LocalObjectContainer::~ODF_LocalObjectContainer()
{
    proxy->RemoveContainer(this);
    MutexLock<RecursiveMutex> guard(proxy->lock());
    localObject.reset();
}

std::string ODF_LocalObjectContainer::header(const char* operation) const
{
    return "ODF_LocalObjectContainer(" + LocIdText() + operation;
}

std::string ODF_LocalObjectContainer::LocIdText() const
{
    return "LOCID=" + std::to_string(LOCID) + " '" + name + "'";
}

ODF_ObjectIdentity ODF_LocalObjectContainer::GetObjectIdentity() const
{
    return localObject != nullptr ? localObject->identity() : ODF_ObjectIdentity();
}

bool ODF_LocalObjectContainer::TakeChanged()
{
    MutexLock<RecursiveMutex> guard(proxy->lock());
    const bool was = changed;
    changed = false;
    return was;
}

void ODF_LocalObjectContainer::SetUpdateListener(ODF_LocalObjectListener* listener, bool add)
{
    if (listener == nullptr)
    {
        listeners.clear();
        return;
    }
    std::erase(listeners, listener);
    if (add)
        listeners.push_back(listener);
}

int32_t ODF_LocalObjectContainer::accept(ODFObject_TypeBase* delivered, std::unique_ptr<ODFObject_TypeBase>& object) const
{
    std::unique_ptr<ODFObject_TypeBase> owned(delivered);
    if (owned == nullptr)
        return RESULT_NOT_FOUND;
    if (!owned->isKindOf(typeClassId))
        return RESULT_TYPE_MISMATCH;
    object = std::move(owned);
    return RESULT_SUCCESS;
}

int32_t ODF_LocalObjectContainer::queryObjectSync(const std::string& dbVolume, const std::string& nameKey,
                                                  std::unique_ptr<ODFObject_TypeBase>& object) const
{
    ObjectDefinitionFactory::SendToHostingDevice(new ODF_LocalObjectQuerySync(dbVolume, nameKey));
    SignalHandle<ODF_LocalObjectQuerySync> answer = ReceiveSignal<ODF_LocalObjectQuerySync>(OSUtil::RECEIVE_WAIT_FOREVER);
    return accept(answer != nullptr ? answer->TakeObject() : nullptr, object);
}

void ODF_LocalObjectContainer::install(std::unique_ptr<ODFObject_TypeBase> object, int32_t source)
{
    MutexLock<RecursiveMutex> guard(proxy->lock());
    localObject = std::move(object);
    changed = true;
    lastLoadSource = source;
}

bool ODF_LocalObjectContainer::replaceObject(std::unique_ptr<ODFObject_TypeBase> object, int32_t source)
{
    std::unique_ptr<ODFObject_TypeBase> previous;
    bool previousChanged = false;
    int32_t previousSource = SOURCE_EMPTY;
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        previous = std::move(localObject);
        previousChanged = changed;
        previousSource = lastLoadSource;
    }
    install(std::move(object), source);
    if (updatePersistenceSM())
        return true;
    // The entry still names the old object, which a restart would bring back: the container keeps it.
    TRACE_STREAM(containerScope, 1, " not stored, the old object stays");
    install(std::move(previous), previousSource);
    MutexLock<RecursiveMutex> guard(proxy->lock());
    changed = previousChanged;
    return false;
}

bool ODF_LocalObjectContainer::resetObject()
{
    const bool dropped = replaceObject(nullptr, SOURCE_EMPTY);
    updateUpdatingSM();
    return dropped;
}

int32_t ODF_LocalObjectContainer::GetNewObject(const std::string& dbVolume, const std::string& nameKey, bool keepOnFailure)
{
    TraceFlowGuard flow(containerScope);
    TRACE_STREAM(containerScope, 1, header(")::GetNewObject: dbVolume=") << dbVolume << ", nameKey=" << nameKey);
    std::unique_ptr<ODFObject_TypeBase> object;
    lastLoadResult = queryObjectSync(dbVolume, nameKey, object);
    if (lastLoadResult == RESULT_SUCCESS)
    {
        if (!replaceObject(std::move(object), SOURCE_ODF_DIRECT))
            lastLoadResult = RESULT_NOT_STORED;
        updateUpdatingSM();
    }
    else if (!keepOnFailure)
        (void)resetObject();
    TRACE_STREAM(containerScope, 1, StateText(false));
    broadcastUpdate();
    return lastLoadResult;
}

bool ODF_LocalObjectContainer::ClearObject()
{
    TraceFlowGuard flow(containerScope);
    TRACE_STREAM(containerScope, 1, header(")::ClearObject"));
    const bool dropped = resetObject();
    TRACE_STREAM(containerScope, 1, StateText(false));
    broadcastUpdate();
    return dropped;
}

int32_t ODF_LocalObjectContainer::ProvideDefaultObject(const std::string& volume, const std::string& nameKey)
{
    const TraceScope& global = ODF_LocalObjectGlobalScope();
    TRACE_STREAM(global, 1, header(")::ProvideDefaultObject:"));
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        defaultVolume = volume;
        defaultNameKey = nameKey;
    }
    TRACE_STREAM(global, 1, " default volume '" << defaultVolume << "', default name key '" << defaultNameKey << "'");
    if (registryLoadAttempted && localObject == nullptr && !defaultNameKey.empty())
    {
        TRACE_STREAM(global, 1, " try with default object:");
        (void)GetNewObject(defaultVolume, defaultNameKey, false);
    }
    return lastLoadResult;
}

void ODF_LocalObjectContainer::InitHW_LoadFromRegistry()
{
    if (persistenceEntry != nullptr)
    {
        TraceFlowGuard flow(containerScope);
        TRACE_STREAM(containerScope, 1, header(")::InitHW_LoadFromRegistry:"));
        (void)PopulateFromVariant("KeyName", "JSONData", "EmuEmpEnt", persistenceEntry->Get());
    }
    if (localObject == nullptr && !defaultNameKey.empty())
    {
        TRACE_STREAM(ODF_LocalObjectGlobalScope(), 1, " try with default object:");
        (void)GetNewObject(defaultVolume, defaultNameKey, false);
    }
}

void ODF_LocalObjectContainer::broadcastUpdate()
{
    if (!changed)
        return;
    TraceFlowGuard flow(containerScope);
    TRACE_STREAM(containerScope, 1, header(")::broadcastUpdate"));
    for (ODF_LocalObjectListener* listener : listeners)
        listener->localObjectUpdated(this);
}

std::string ODF_LocalObjectContainer::StateText(bool verbose) const
{
    MutexLock<RecursiveMutex> guard(proxy->lock());
    const SignalType* type = SignalRegistry::instance().find(typeClassId, SignalRegistry::LIST_ALL);
    std::string text = "ODF_LocalObjectContainer: " + LocIdText() + ":" + " object type base class='" +
                       (type != nullptr ? type->getName() : "") + "'\n local object=";
    if (localObject == nullptr)
        text += "[EMPTY]\n";
    else if (verbose)
    {
        std::vector<std::string> lines;
        ODF_FormatJsonLines({localObject->ToJSONText()}, lines, false);
        for (const std::string& line : lines)
            text += "  " + line + "\n";
    }
    else
        text += localObject->identity().ToJSONText() + "\n";
    text += std::string(" last load result: ") + loadResultText(lastLoadResult);
    text += std::string("\n last successful load source: ") + loadSourceText(lastLoadSource);
    if (persistenceEntry != nullptr)
    {
        text += "\n persistence defined: enable=" + std::to_string(persistenceEnabled ? 1 : 0) +
                ", last persisted object keys=" + lastPersistedKeys.ToJSONText();
        text += "\n  persistence with data=" + std::to_string(persistedWithData ? 1 : 0);
        if (emulateEmptyOnNextWakeup)
            text += ", EMULATE EMPTY ENTRY ON NEXT WAKEUP";
        if (emulatedEmptyAtThisWakeup)
            text += ", EMULATED EMPTY ENTRY AT THIS WAKEUP";
    }
    if (!restoreReport.empty())
    {
        text += "\n INITIAL REGISTRY-DESERIALIZATION FAILED";
        if (verbose)
        {
            text += "\n  report:";
            for (const std::string& entry : restoreReport)
                text += "\n  " + entry;
        }
    }
    if (updatingDefined)
        text += "\n updating defined: enable=" + std::to_string(updatingEnabled ? 1 : 0) +
                ", subsID=" + std::to_string(subsID) + ", update subscription keys=" + subscriptionKeys.ToJSONText();
    return text;
}
