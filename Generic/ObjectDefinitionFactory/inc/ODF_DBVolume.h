#pragma once

#include "ODF_DBVolumeDescriptor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ODFObject_TypeBase;

// One volume of the object database: its descriptor, its 1-based registration index and its objects,
// each found by name key and by object number (an object is in both maps or in neither). The volume
// owns its objects. Used only by the thread of the device that holds it.
class ODF_DBVolume
{
public:
    static constexpr int32_t ERROR_DUPLICATE = 30520;
    static constexpr int32_t ERROR_NOT_FOUND = 30522;
    static constexpr int32_t ERROR_ACCESS = 30523;

    ODF_DBVolume(const ODF_DBVolumeDescriptor& descriptor, int32_t index);
    ~ODF_DBVolume();
    ODF_DBVolume(const ODF_DBVolume&) = delete;
    ODF_DBVolume& operator=(const ODF_DBVolume&) = delete;

    // Takes the object: 30523 while locked, 30520 when its name key or number is already here, else 0.
    // The object stays the caller's when the answer is not 0.
    int32_t Insert(ODFObject_TypeBase* object);
    // Removes and deletes the object of the name key: 30523 while locked, 30522 when absent, else 0.
    int32_t RemoveByName(const std::string& nameKey);
    ODFObject_TypeBase* FindByName(const std::string& nameKey) const;
    ODFObject_TypeBase* FindByNumber(uint32_t objectNumber) const;
    // The objects in ascending order of name key.
    const std::map<std::string, ODFObject_TypeBase*>& objectsByName() const { return byName; }

    // Marks the definition phase closed: a volume locked when closed takes no further change.
    void Close() { closed = true; }
    bool IsLocked() const { return lockedWhenClosed && closed; }

    const std::string& name() const { return volumeName; }
    int32_t priority() const { return volumePriority; }
    bool visible() const { return isVisible; }
    bool externalWrite() const { return isExternallyWritable; }
    bool isLockedWhenClosed() const { return lockedWhenClosed; }
    int32_t index() const { return volumeIndex; }

private:
    std::string volumeName;
    int32_t volumePriority;
    bool isVisible;
    bool isExternallyWritable;
    bool lockedWhenClosed;
    int32_t volumeIndex;
    std::map<std::string, ODFObject_TypeBase*> byName;
    std::map<uint32_t, ODFObject_TypeBase*> byNumber;
    bool closed = false;
};
