#pragma once

class TypedObject;

// The place of an object that a device attaches to an action for its requester to take over: it owns
// the object until it is taken, and deletes one that nobody took. Used by the thread that holds the
// action.
class HandOverObject
{
public:
    HandOverObject() = default;
    ~HandOverObject();
    HandOverObject(const HandOverObject&) = delete;
    HandOverObject& operator=(const HandOverObject&) = delete;

    // One attached before and not taken is deleted.
    void attach(TypedObject* object);
    // The attached object, now the caller's; null is left behind.
    TypedObject* take();

private:
    TypedObject* object = nullptr;
};
