#include "ODF_DBVolume.h"

#include "ODFObject_TypeBase.h"

ODF_DBVolume::ODF_DBVolume(const ODF_DBVolumeDescriptor& descriptor, int32_t index)
    : volumeName(descriptor.name),
      volumePriority(descriptor.priority),
      isVisible(descriptor.visible),
      isExternallyWritable(descriptor.externalWrite),
      lockedWhenClosed(descriptor.lockedWhenClosed),
      volumeIndex(index)
{
}

ODF_DBVolume::~ODF_DBVolume()
{
    for (const auto& [name, object] : byName)
        delete object;
}

int32_t ODF_DBVolume::Insert(ODFObject_TypeBase* object)
{
    if (IsLocked())
        return ERROR_ACCESS;
    const ODF_ObjectIdentity& identity = object->identity();
    if (byName.count(identity.GetNameKey()) != 0 || byNumber.count(identity.GetObjectNumber()) != 0)
        return ERROR_DUPLICATE;
    byName.emplace(identity.GetNameKey(), object);
    byNumber.emplace(identity.GetObjectNumber(), object);
    return 0;
}

int32_t ODF_DBVolume::RemoveByName(const std::string& nameKey)
{
    if (IsLocked())
        return ERROR_ACCESS;
    const auto found = byName.find(nameKey);
    if (found == byName.end())
        return ERROR_NOT_FOUND;
    ODFObject_TypeBase* object = found->second;
    byNumber.erase(object->identity().GetObjectNumber());
    byName.erase(found);
    delete object;
    return 0;
}

ODFObject_TypeBase* ODF_DBVolume::FindByName(const std::string& nameKey) const
{
    const auto found = byName.find(nameKey);
    return found != byName.end() ? found->second : nullptr;
}

ODFObject_TypeBase* ODF_DBVolume::FindByNumber(uint32_t objectNumber) const
{
    const auto found = byNumber.find(objectNumber);
    return found != byNumber.end() ? found->second : nullptr;
}
