// The container's persistence: its object's name key (and JSON text) in its settings-registry entry,
// written after every change of the object and restored at start-up.
#include "ODF_LocalObjectContainer.h"

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CAVariant.h"
#include "ODFObject_TypeBase.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_LocalObjectContainerTrace.h"
#include "ODF_LocalObjectProxy.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ObjectDefinitionFactory.h"
#include "SignalHandle.h"
#include "Trace.h"

bool ODF_LocalObjectContainer::persistsWithData(const ODF_ObjectIdentity& identity) const
{
    if (identity.GetDbVolume() == "default")
        return false;
    return keyOnlyVolume.empty() || identity.GetDbVolume() != keyOnlyVolume;
}

int32_t ODF_LocalObjectContainer::PopulateFromVariant(const std::string& keyNameKey, const std::string& jsonDataKey,
                                                      const std::string& emulateKey, const CAVariant& value)
{
    const TraceScope& scope = ODF_LocalObjectContainerScope();
    TraceFlowGuard flow(scope);
    TRACE_STREAM(scope, 1, header(")::PopulateFromVariant:"));
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        registryLoadAttempted = true;
        lastLoadSource = SOURCE_EMPTY;
        lastLoadResult = RESULT_NOT_FOUND;
    }
    bool dataFound = false;
    std::unique_ptr<ODFObject_TypeBase> object;
    const bool isObject = value.IsObject();
    if (isObject && value.HasMember(emulateKey))
        emulatedEmptyAtThisWakeup = value.Find(emulateKey).GetInt() != 0;
    if (isObject && emulatedEmptyAtThisWakeup)
        TRACE_STREAM(scope, 1, " EMULATE REGISTRY EMPTY.");
    else if (isObject && value.HasMember(keyNameKey))
    {
        registryNameKey = value.Find(keyNameKey).GetString();
        TRACE_STREAM(scope, 1, " found name key '" << registryNameKey << "'");
        std::string loadVolume;
        if (value.HasMember(jsonDataKey))
        {
            dataFound = true;
            loadVolume = restoreVolume;
            const std::string& json = value.Find(jsonDataKey).GetString();
            auto* definition = new ODF_Signal_ObjectDefinition(loadVolume, 0, true);
            definition->jsonText().push_back(json);
            TRACE_STREAM(scope, 1, " found json-data:");
            std::vector<std::string> lines;
            ODF_FormatJsonLines({json}, lines, false);
            for (const std::string& line : lines)
                TRACE_STREAM(scope, 1, line);
            TRACE_STREAM(scope, 1, " send data for '" << registryNameKey << "' to volume '" << loadVolume << "'.");
            ObjectDefinitionFactory::SendToHostingDevice(definition);
            SignalHandle<ODF_Signal_ObjectDefinition> answer =
                ReceiveSignal<ODF_Signal_ObjectDefinition>(OSUtil::RECEIVE_WAIT_FOREVER);
            MutexLock<RecursiveMutex> guard(proxy->lock());
            restoreReport = answer != nullptr ? answer->report() : std::vector<std::string>();
        }
        TRACE_STREAM(scope, 1, " try to load object '" << registryNameKey << "' back from '" << loadVolume << "',");
        lastLoadResult = queryObjectSync(loadVolume, registryNameKey, object);
    }
    else
        TRACE_STREAM(scope, 1, " registry empty.");
    if (lastLoadResult == RESULT_SUCCESS)
    {
        TRACE_STREAM(scope, 1, " succeded, have initialized local object.");
        install(std::move(object), SOURCE_REGISTRY);
        {
            MutexLock<RecursiveMutex> guard(proxy->lock());
            lastPersistedKeys = localObject->identity();
            persistedWithData = dataFound;
        }
        updatePersistenceSM();
        updateUpdatingSM();
    }
    else
        TRACE_STREAM(scope, 1, " failed.");
    TRACE_STREAM(scope, 1, StateText(false));
    return lastLoadResult;
}

bool ODF_LocalObjectContainer::ContributeToVariant(const std::string& keyNameKey, const std::string& jsonDataKey,
                                                   const std::string& emulateKey, CAVariant& out, bool& withData) const
{
    const TraceScope& scope = ODF_LocalObjectContainerScope();
    TraceFlowGuard flow(scope);
    TRACE_STREAM(scope, 1, header(")::ContributeToVariant:"));
    out[keyNameKey] = GetObjectIdentity().GetNameKey();
    withData = localObject != nullptr && persistsWithData(localObject->identity());
    if (withData)
        out[jsonDataKey] = localObject->ToJSONText();
    out[emulateKey] = emulateEmptyOnNextWakeup ? 1 : 0;
    if (localObject != nullptr)
        TRACE_STREAM(scope, 1, " persisted object keys=" << localObject->identity().ToJSONText());
    else
        TRACE_STREAM(scope, 1, " not persisted.");
    return localObject != nullptr;
}

bool ODF_LocalObjectContainer::updatePersistenceSM()
{
    if (persistenceEntry == nullptr)
        return true;
    const TraceScope& scope = ODF_LocalObjectContainerScope();
    TraceFlowGuard flow(scope);
    TRACE_STREAM(scope, 1, header(")::updatePersistenceSM"));
    // The shell's emulate command runs this check too: the lock keeps the two apart, also while the
    // registry process writes the entry's file.
    MutexLock<RecursiveMutex> guard(proxy->lock());
    const ODF_ObjectIdentity current = GetObjectIdentity();
    const bool keysDiffer = !lastPersistedKeys.IsSameNameKey(current) || !lastPersistedKeys.IsSameObjectNumber(current);
    if (!persistenceEnabled || (!keysDiffer && lastPersistedEmulate == emulateEmptyOnNextWakeup))
    {
        TRACE_STREAM(scope, 1, " NOP");
        return true;
    }
    CAVariant object(VARIANT_OBJECT);
    bool withData = false;
    (void)ContributeToVariant("KeyName", "JSONData", "EmuEmpEnt", object, withData);
    if (!CARegUpdateJob::Store(*persistenceEntry, object))
    {
        TRACE_STREAM(scope, 1, " entry not written");
        return false;
    }
    persistedWithData = withData;
    lastPersistedKeys = current;
    lastPersistedEmulate = emulateEmptyOnNextWakeup;
    return true;
}

bool ODF_LocalObjectContainer::SetPersistenceEnabled(bool enable)
{
    {
        MutexLock<RecursiveMutex> guard(proxy->lock());
        persistenceEnabled = enable;
    }
    updatePersistenceSM();
    return IsPersistenceActive();
}

void ODF_LocalObjectContainer::SetEmulateEmptyEntry(bool value)
{
    MutexLock<RecursiveMutex> guard(proxy->lock());
    emulateEmptyOnNextWakeup = value;
    updatePersistenceSM();
}
