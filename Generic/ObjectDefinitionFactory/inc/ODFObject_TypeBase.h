#pragma once

#include "ODF_ObjectIdentity.h"
#include "TypedObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CAVariant;
class ODF_JsonNode;
class ODF_TypeDescriptor;

// Base of every object-definition class (plates, racks, calibration records, drives): the identity
// block, the content checksum, the live-instance count under the class's type record, and the
// operations by which objects are created, copied, read from and written to JSON, printed and tested
// without knowing their classes. An object is used by one thread at a time.
class ODFObject_TypeBase : public TypedObject
{
    TYPED_OBJECT(ODFObject_TypeBase)

public:
    // The reply of a test command that the class does not implement.
    static constexpr int32_t TEST_NOT_IMPLEMENTED = 30571;

    // The factory's arguments: identity with this name key, user cookie and object number.
    ODFObject_TypeBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_TypeBase(const ODFObject_TypeBase& other) = default;
    // Copies the identity and the checksum.
    ODFObject_TypeBase& operator=(const ODFObject_TypeBase& other) = default;
    ~ODFObject_TypeBase() override = default;

    // A new copy of the same class.
    virtual ODFObject_TypeBase* Clone() const = 0;
    virtual const ODF_TypeDescriptor& GetTypeDescriptor() const = 0;
    // Reads the class's data from the definition's root node; reports go to the node's reader.
    virtual void PopulateFromJson(const ODF_JsonNode& root) = 0;
    // Sets the member named by the class's JSON key in a variant object to the class's data.
    virtual void ContributeToVariant(CAVariant& object) const = 0;
    // Traces the object's JSON text.
    virtual void DebugPrint() const;
    // A self test: command and values in and out; classes without one trace that and answer 30571,
    // leaving the values as they are.
    virtual int32_t TestInterface(int32_t command, std::vector<int32_t>& values);

    // The type name of the class, the user cookie of the source, then the class's data from the root.
    void PopulateFromDefinition(const ODF_JsonNode& root, const ODF_ObjectIdentity& source);
    // The identity member, then the class's data.
    void ToVariant(CAVariant& object) const;
    std::string ToJSONText() const;
    // The JSON text as its one line.
    std::vector<std::string> ToJSONLines() const;

    const ODF_ObjectIdentity& identity() const { return mIdentity; }
    uint32_t checksum() const { return mChecksum; }
    void SetChecksum(uint32_t checksum) { mChecksum = checksum; }
    void SetVolume(const std::string& dbvolume, uint32_t volumeIndex) { mIdentity.SetVolume(dbvolume, volumeIndex); }
    void SetObjectId(uint32_t volumeIndex, uint32_t objectNumber) { mIdentity.SetObjectId(volumeIndex, objectNumber); }

private:
    ODF_ObjectIdentity mIdentity;
    uint32_t mChecksum = 0;
};
