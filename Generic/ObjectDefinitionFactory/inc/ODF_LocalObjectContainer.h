#pragma once

#include "ODF_ObjectIdentity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CARegEntry;
class CAVariant;
class ODFObject_TypeBase;
class ODF_LocalObjectListener;
class ODF_LocalObjectProxy;
class ODF_Signal_ObjectSubscriptionUpdate;

// A process-local copy of one object of one object-definition type: fetched from the object-definition
// device by volume and name key, checked for its type, kept in a settings-registry entry (when given one)
// and restored from it at start-up, and kept current by a subscription with the device (when updating is
// defined). Used by the process that owns it; the operations that talk to the device block that process
// until the device has answered. The debug shell reads and changes it under the proxy's lock, which the
// owner's operations also take around each change of the container's fields.
class ODF_LocalObjectContainer
{
public:
    // Load results.
    static constexpr int32_t RESULT_SUCCESS = 0;
    static constexpr int32_t RESULT_NOT_FOUND = 1;
    static constexpr int32_t RESULT_TYPE_MISMATCH = 2;
    // An object was obtained, but its registry entry could not be written: the old object stays.
    static constexpr int32_t RESULT_NOT_STORED = 3;
    // Load sources.
    static constexpr int32_t SOURCE_EMPTY = 0;
    static constexpr int32_t SOURCE_ODF_DIRECT = 1;
    static constexpr int32_t SOURCE_ODF_UPDATE = 2;
    static constexpr int32_t SOURCE_REGISTRY = 3;

    ODF_LocalObjectContainer(const std::string& name, uint32_t typeClassId, CARegEntry* persistenceEntry,
                             bool updatingDefined);
    // Leaves the proxy (ending its subscriptions) and deletes the object; writes nothing.
    ~ODF_LocalObjectContainer();
    ODF_LocalObjectContainer(const ODF_LocalObjectContainer&) = delete;
    ODF_LocalObjectContainer& operator=(const ODF_LocalObjectContainer&) = delete;

    int32_t GetNewObject(const std::string& dbVolume, const std::string& nameKey, bool keepOnFailure);
    // False when the registry entry could not be written: the object stays.
    bool ClearObject();
    int32_t ProvideDefaultObject(const std::string& defaultVolume, const std::string& defaultNameKey);
    void InitHW_LoadFromRegistry();

    ODFObject_TypeBase* GetLocalObject() const { return localObject.get(); }
    ODF_ObjectIdentity GetObjectIdentity() const;
    std::string GetRegistryNameKey() const { return registryNameKey; }
    bool TakeChanged();
    void SetUpdateListener(ODF_LocalObjectListener* listener, bool add);
    void SetRestoreVolume(const std::string& volume) { restoreVolume = volume; }
    void SetKeyOnlyVolume(const std::string& volume) { keyOnlyVolume = volume; }

    // Persistence in the registry entry.
    int32_t PopulateFromVariant(const std::string& keyNameKey, const std::string& jsonDataKey,
                                const std::string& emulateKey, const CAVariant& value);
    bool ContributeToVariant(const std::string& keyNameKey, const std::string& jsonDataKey,
                             const std::string& emulateKey, CAVariant& out, bool& withData) const;
    bool SetPersistenceEnabled(bool enable);
    bool IsPersistenceDefined() const { return persistenceEntry != nullptr; }
    bool IsPersistenceActive() const { return persistenceEntry != nullptr && persistenceEnabled; }
    void SetEmulateEmptyEntry(bool value);
    // False when a due write of the registry entry could not be made.
    bool Persist() { return updatePersistenceSM(); }

    // Update subscriptions.
    bool SetUpdatingEnabled(bool enable);
    void SetUpdateVolume(const std::string& volume);
    void SetClearOnDelete(bool value) { clearOnDelete = value; }
    bool IsUpdatingDefined() const { return updatingDefined; }
    bool IsUpdatingActive() const { return updatingDefined && updatingEnabled; }
    // One update of the container's subscription; the signal stays the caller's.
    void subscriptionUpdate(ODF_Signal_ObjectSubscriptionUpdate& signal);

    int32_t GetLOCID() const { return LOCID; }
    int32_t GetLastLoadResult() const { return lastLoadResult; }
    int32_t GetLastLoadSource() const { return lastLoadSource; }
    int32_t GetSubsID() const { return subsID; }
    bool IsPersistedWithData() const { return persistedWithData; }
    std::string LocIdText() const;
    std::string StateText(bool verbose) const;

private:
    // The header line of an operation: the container's text and the operation's, which begins with ")::".
    std::string header(const char* operation) const;
    // Asks the device for (volume, name key) and waits for the answer; the object accepted goes to object.
    int32_t queryObjectSync(const std::string& dbVolume, const std::string& nameKey,
                            std::unique_ptr<ODFObject_TypeBase>& object) const;
    // Keeps an object of the container's type (0), drops any other (2); none is 1.
    int32_t accept(ODFObject_TypeBase* delivered, std::unique_ptr<ODFObject_TypeBase>& object) const;
    // Replaces the local object, sets changed and the load source.
    void install(std::unique_ptr<ODFObject_TypeBase> object, int32_t source);
    // Installs the object and runs the persistence check; when the entry could not take the new object, the
    // old one is back with its changed flag and load source, and the answer is false.
    bool replaceObject(std::unique_ptr<ODFObject_TypeBase> object, int32_t source);
    bool resetObject();
    void broadcastUpdate();
    // Writes the entry when the object's keys or the emulate flag differ from those last written; false when
    // that write could not be made (the last written keys stay, so the next check tries again).
    bool updatePersistenceSM();
    void updateUpdatingSM();
    // Whether the object of this identity is kept with its JSON text.
    bool persistsWithData(const ODF_ObjectIdentity& identity) const;

    int32_t LOCID;
    std::string name;
    uint32_t typeClassId;
    CARegEntry* persistenceEntry;
    bool updatingDefined;
    ODF_LocalObjectProxy* proxy;
    bool persistenceEnabled;
    std::string restoreVolume = "user";
    std::string keyOnlyVolume;
    std::string defaultVolume;
    std::string defaultNameKey;
    bool updatingEnabled;
    bool clearOnDelete = false;
    std::string updateVolume;
    std::unique_ptr<ODFObject_TypeBase> localObject;
    bool registryLoadAttempted = false;
    bool changed = false;
    std::string registryNameKey;
    ODF_ObjectIdentity lastPersistedKeys;
    bool persistedWithData = false;
    std::vector<std::string> restoreReport;
    bool lastSubscribedEnabled = false;
    ODF_ObjectIdentity subscriptionKeys;
    int32_t subsID = 0;
    std::vector<ODF_LocalObjectListener*> listeners;
    int32_t lastLoadResult = RESULT_NOT_FOUND;
    int32_t lastLoadSource = SOURCE_EMPTY;
    bool emulateEmptyOnNextWakeup = false;
    bool lastPersistedEmulate = false;
    bool emulatedEmptyAtThisWakeup = false;
};
