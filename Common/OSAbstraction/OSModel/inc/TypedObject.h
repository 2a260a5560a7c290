#pragma once

#include <cstdint>

#include "InstanceCounter.h"

class SignalType;

// Root of every typed class of the firmware: signals, object-definition types, sequencer devices,
// trace points. The class test walks the chain of bases by class number, so a receiver can guard its
// down-casts (signalCast). Any thread may test the class of an object it holds.
class TypedObject {
public:
    virtual ~TypedObject();
    // True when the object is of the class with this number or of a class derived from it.
    virtual bool isKindOf(uint32_t classId) const;
    // The static record of the object's own class.
    virtual const SignalType& getType() const = 0;
};

// Declares the typing members of a class: its instance counter (first member, so that it counts the
// object before the other members are made and after they are gone), its record and the two typed
// operations. Put it first in the class body; it leaves the access at public.
#define TYPED_OBJECT(Class)                                        \
private:                                                           \
    InstanceCounter<Class> mInstanceCounter;                       \
                                                                   \
public:                                                            \
    static const SignalType& classType();                          \
    static uint32_t classId();                                     \
    bool isKindOf(uint32_t classId) const override;                \
    const SignalType& getType() const override;

// Defines the members declared by TYPED_OBJECT in the class's source file. The trailing arguments are
// those of a SignalType constructor: (kind, class id, name, factory) or (kind, name). The record is a
// function-local static, made on first use, and a namespace-scope reference registers it during static
// initialisation, before main.
#define TYPED_OBJECT_DEFINE(Class, Base, ...)                                              \
    const SignalType& Class::classType()                                                   \
    {                                                                                      \
        static SignalType type(__VA_ARGS__);                                               \
        return type;                                                                       \
    }                                                                                      \
    uint32_t Class::classId() { return classType().getClassId(); }                         \
    bool Class::isKindOf(uint32_t id) const { return id == classId() || Base::isKindOf(id); } \
    const SignalType& Class::getType() const { return classType(); }                       \
    [[maybe_unused]] static const SignalType& Class##RegisteredType = Class::classType();

// Checked down-cast: the object when it is of class T (or derived from it), else none.
template <class T, class From>
T* signalCast(From* object)
{
    if (object == nullptr || !object->isKindOf(T::classId())) {
        return nullptr;
    }
    return static_cast<T*>(object);
}
