#pragma once

class ODFObject_TypeBase;

// The slot in which a signal carries a copy of an object to its receiver, which takes it out; a copy
// still in the slot goes with the signal. Used by the thread of the signal that holds it.
class ODF_ObjectSlot
{
public:
    ODF_ObjectSlot() = default;
    ODF_ObjectSlot(const ODF_ObjectSlot&) = delete;
    ODF_ObjectSlot& operator=(const ODF_ObjectSlot&) = delete;
    ~ODF_ObjectSlot();

    bool hasObject() const { return object != nullptr; }
    // Puts the object into the empty slot; a full slot panics and the object is deleted.
    void SetObjectRef(ODFObject_TypeBase* value);
    // The object, the slot left empty.
    ODFObject_TypeBase* TakeObject();

    // The panic of filling a slot that still holds an object.
    static constexpr const char* SLOT_FULL = "ODF_Signal_ObjectQuery::SetObjectRef(): object-ptr not yet fetched!";

private:
    ODFObject_TypeBase* object = nullptr;
};
