#pragma once

#include <cstdint>

class TypedObject;

// The static record of one typed class: its kind, class number, name and factory. Each record is
// registered with the SignalRegistry when it is made (before main) and lives until program exit. Any
// thread may read it once main has begun.
class SignalType {
public:
    using Factory = TypedObject* (*)();

    static constexpr int32_t KIND_OTHER = 0;   // a typed class that is not a signal
    static constexpr int32_t KIND_SIGNAL = 1;  // a signal class

    // A record with a fixed class number; registered with SignalRegistry::add.
    SignalType(int32_t kind, uint32_t classId, const char* name, Factory factory);
    // A record without number or factory; SignalRegistry::addWithNewId gives it its number.
    SignalType(int32_t kind, const char* name);
    // A record with a factory whose number SignalRegistry::addWithNewId gives.
    SignalType(int32_t kind, const char* name, Factory factory);
    virtual ~SignalType();

    SignalType(const SignalType&) = delete;
    SignalType& operator=(const SignalType&) = delete;

    // A new default-constructed object of the class, or none when the record has no factory.
    TypedObject* create() const;

    int32_t getKind() const { return mKind; }
    uint32_t getClassId() const { return mClassId; }
    const char* getName() const { return mName; }
    Factory getFactory() const { return mFactory; }

private:
    friend class SignalRegistry;

    int32_t mKind;
    uint32_t mClassId;
    const char* mName;
    Factory mFactory;
};

// The factory of a default-constructible typed class.
template <class T>
TypedObject* newTypedObject()
{
    return new T();
}
