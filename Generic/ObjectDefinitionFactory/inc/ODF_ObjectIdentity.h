#pragma once

#include <cstdint>
#include <string>

class CAVariant;
class ODF_JsonNode;

// The identity block of a stored object: database volume (lower-cased), name key (as given, compared
// with its case), type name (lower-cased), the two object-id words (volume index, object number) and the
// definer's free text, which takes no part in comparisons. A text counts as set when it is neither empty
// nor "?", a word when it is not 0; an identity with nothing set is a wildcard, the database's query
// pattern. A plain value.
class ODF_ObjectIdentity
{
public:
    ODF_ObjectIdentity() = default;
    explicit ODF_ObjectIdentity(const std::string& namekey);
    ODF_ObjectIdentity(const std::string& dbvolume, const std::string& namekey);
    ODF_ObjectIdentity(const std::string& dbvolume, const std::string& namekey, const std::string& typeName);
    ODF_ObjectIdentity(const std::string& dbvolume, const std::string& namekey, const std::string& typeName,
                       uint32_t volumeIndex, uint32_t objectNumber);

    // The volume's name and index; the object number is kept.
    void SetVolume(const std::string& dbvolume, uint32_t volumeIndex);
    void SetDbVolume(const std::string& dbvolume);
    void SetNameKey(const std::string& namekey) { mNameKey = namekey; }
    void SetTypeName(const std::string& typeName);
    void SetObjectId(uint32_t volumeIndex, uint32_t objectNumber);
    void SetUserCookie(const std::string& usercookie) { mUserCookie = usercookie; }

    const std::string& GetDbVolume() const { return mDbVolume; }
    const std::string& GetNameKey() const { return mNameKey; }
    const std::string& GetTypeName() const { return mTypeName; }
    uint32_t GetVolumeIndex() const { return mVolumeIndex; }
    uint32_t GetObjectNumber() const { return mObjectNumber; }
    const std::string& GetUserCookie() const { return mUserCookie; }

    // Volume, name key, type name and both words equal; the user cookie is not compared.
    bool operator==(const ODF_ObjectIdentity& other) const;
    bool operator!=(const ODF_ObjectIdentity& other) const { return !(*this == other); }
    bool IsSameDbVolume(const ODF_ObjectIdentity& other) const { return mDbVolume == other.mDbVolume; }
    bool IsSameNameKey(const ODF_ObjectIdentity& other) const { return mNameKey == other.mNameKey; }
    bool IsSameTypeName(const ODF_ObjectIdentity& other) const { return mTypeName == other.mTypeName; }
    bool IsSameVolumeIndex(const ODF_ObjectIdentity& other) const { return mVolumeIndex == other.mVolumeIndex; }
    bool IsSameObjectNumber(const ODF_ObjectIdentity& other) const { return mObjectNumber == other.mObjectNumber; }
    // By volume, name key and type name (byte-wise), then volume index, then object number.
    bool operator<(const ODF_ObjectIdentity& other) const;

    bool IsDbVolumeSet() const;
    bool IsNameKeySet() const;
    bool IsTypeNameSet() const;
    bool IsVolumeIndexSet() const { return mVolumeIndex != 0; }
    bool IsObjectNumberSet() const { return mObjectNumber != 0; }
    bool IsWildcard() const;

    // Sets the member ".KEYS" of the variant object to the identity.
    void ToVariant(CAVariant& object) const;
    // The JSON text of an object that holds only the identity member.
    std::string ToJSONText() const;
    // The identity of a definition's ".keys" member: name key, type name and user cookie; volume and
    // object id are looked up and ignored. Reports go to the node's reader.
    static ODF_ObjectIdentity FromJson(const ODF_JsonNode& root);

private:
    std::string mDbVolume;
    std::string mNameKey;
    std::string mTypeName;
    uint32_t mVolumeIndex = 0;
    uint32_t mObjectNumber = 0;
    std::string mUserCookie;
};
