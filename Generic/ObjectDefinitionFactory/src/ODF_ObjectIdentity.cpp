#include "ODF_ObjectIdentity.h"

#include "CAVariant.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "TextHelper.h"

#include <tuple>

namespace
{
const ODF_JsonKey keysKey(".keys", false);
const ODF_JsonKey dbvolumeKey("dbvolume", true);
const ODF_JsonKey namekeyKey("namekey", false);
const ODF_JsonKey objectidKey("objectid", true);
const ODF_JsonKey typenameKey("typename", false);
const ODF_JsonKey usercookieKey("usercookie", true);

bool IsTextSet(const std::string& text)
{
    return !text.empty() && text != "?";
}
} // namespace

ODF_ObjectIdentity::ODF_ObjectIdentity(const std::string& namekey) : mNameKey(namekey) {}

ODF_ObjectIdentity::ODF_ObjectIdentity(const std::string& dbvolume, const std::string& namekey)
    : mDbVolume(ToLower(dbvolume)), mNameKey(namekey)
{
}

ODF_ObjectIdentity::ODF_ObjectIdentity(const std::string& dbvolume, const std::string& namekey,
                                       const std::string& typeName)
    : ODF_ObjectIdentity(dbvolume, namekey, typeName, 0, 0)
{
}

ODF_ObjectIdentity::ODF_ObjectIdentity(const std::string& dbvolume, const std::string& namekey,
                                       const std::string& typeName, uint32_t volumeIndex, uint32_t objectNumber)
    : mDbVolume(ToLower(dbvolume)), mNameKey(namekey), mTypeName(ToLower(typeName)), mVolumeIndex(volumeIndex),
      mObjectNumber(objectNumber)
{
}

void ODF_ObjectIdentity::SetVolume(const std::string& dbvolume, uint32_t volumeIndex)
{
    mDbVolume = ToLower(dbvolume);
    mVolumeIndex = volumeIndex;
}

void ODF_ObjectIdentity::SetDbVolume(const std::string& dbvolume)
{
    mDbVolume = ToLower(dbvolume);
}

void ODF_ObjectIdentity::SetTypeName(const std::string& typeName)
{
    mTypeName = ToLower(typeName);
}

void ODF_ObjectIdentity::SetObjectId(uint32_t volumeIndex, uint32_t objectNumber)
{
    mVolumeIndex = volumeIndex;
    mObjectNumber = objectNumber;
}

bool ODF_ObjectIdentity::operator==(const ODF_ObjectIdentity& other) const
{
    return IsSameDbVolume(other) && IsSameNameKey(other) && IsSameTypeName(other) && IsSameVolumeIndex(other) &&
           IsSameObjectNumber(other);
}

bool ODF_ObjectIdentity::operator<(const ODF_ObjectIdentity& other) const
{
    return std::tie(mDbVolume, mNameKey, mTypeName, mVolumeIndex, mObjectNumber) <
           std::tie(other.mDbVolume, other.mNameKey, other.mTypeName, other.mVolumeIndex, other.mObjectNumber);
}

bool ODF_ObjectIdentity::IsDbVolumeSet() const
{
    return IsTextSet(mDbVolume);
}

bool ODF_ObjectIdentity::IsNameKeySet() const
{
    return IsTextSet(mNameKey);
}

bool ODF_ObjectIdentity::IsTypeNameSet() const
{
    return IsTextSet(mTypeName);
}

bool ODF_ObjectIdentity::IsWildcard() const
{
    return !IsDbVolumeSet() && !IsNameKeySet() && !IsTypeNameSet() && !IsVolumeIndexSet() && !IsObjectNumberSet();
}

void ODF_ObjectIdentity::ToVariant(CAVariant& object) const
{
    CAVariant keys(VARIANT_OBJECT);
    ODF_KeyValuePair(dbvolumeKey, CAVariant(mDbVolume)).AddTo(keys);
    ODF_KeyValuePair(namekeyKey, CAVariant(mNameKey)).AddTo(keys);
    ODF_KeyValuePair(typenameKey, CAVariant(mTypeName)).AddTo(keys);
    // Only the object number travels; the volume index is the receiving database's own.
    ODF_KeyValuePair(objectidKey, CAVariant(static_cast<unsigned>(mObjectNumber))).AddTo(keys);
    ODF_KeyValuePair(usercookieKey, CAVariant(mUserCookie)).AddTo(keys);
    ODF_KeyValuePair(keysKey, keys).AddTo(object);
}

std::string ODF_ObjectIdentity::ToJSONText() const
{
    CAVariant object(VARIANT_OBJECT);
    ToVariant(object);
    std::string text;
    object.ToJSON(text);
    return text;
}

ODF_ObjectIdentity ODF_ObjectIdentity::FromJson(const ODF_JsonNode& root)
{
    ODF_ObjectIdentity identity;
    const ODF_JsonNode keys = root.Member(keysKey);
    keys.Member(dbvolumeKey);
    keys.Member(namekeyKey).ReadString(identity.mNameKey);
    std::string typeName;
    if (keys.Member(typenameKey).ReadString(typeName))
    {
        identity.mTypeName = ToLower(typeName);
    }
    keys.Member(objectidKey);
    const ODF_JsonNode cookie = keys.Member(usercookieKey);
    if (cookie.IsPresent())
    {
        cookie.ReadString(identity.mUserCookie);
    }
    return identity;
}
