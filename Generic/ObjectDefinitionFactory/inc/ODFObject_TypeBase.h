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
// operations by which objects are created, copied, read from and written to JSON and tested without
// knowing their classes. An object is used by one thread at a time.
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
    // A self test: command and values in and out; classes without one answer 30571 and leave the
    // values as they are.
    virtual int32_t TestInterface(int32_t command, std::vector<int32_t>& values);

    const ODF_ObjectIdentity& identity() const { return mIdentity; }
    uint32_t checksum() const { return mChecksum; }
    void SetChecksum(uint32_t checksum) { mChecksum = checksum; }

private:
    ODF_ObjectIdentity mIdentity;
    uint32_t mChecksum = 0;
};
