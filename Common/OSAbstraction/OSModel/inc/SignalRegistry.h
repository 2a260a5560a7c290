#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SignalType;
class TypedObject;

// The program's one table from class number to typed class. Filled during static initialisation (in
// the order of static construction), read-only afterwards, so lookups take no lock. Any thread may look
// up classes once main has begun.
class SignalRegistry {
public:
    static constexpr int32_t LIST_SIGNALS = 1;  // list selector of find: the signal types only
    static constexpr int32_t LIST_ALL = 0;      // any other selector: all types
    static constexpr uint32_t FIRST_NEW_ID = 1028;  // the first number handed out by addWithNewId

    // The registry, built on the first call.
    static SignalRegistry& instance();
    virtual ~SignalRegistry();

    // Appends the record, keeping its own number (to the signal types too when its kind is 1).
    void add(SignalType& record);
    // Gives the record the next free number from 1028 up, then adds it.
    void addWithNewId(SignalType& record);

    // The first record in registration order with this number; LIST_SIGNALS searches the signal types,
    // any other selector all types.
    const SignalType* find(uint32_t classId, int32_t listSelector) const;
    // A new object of the signal class with this number; none when unknown or without factory.
    TypedObject* create(uint32_t classId) const;
    // The same over all types.
    TypedObject* createAnyKind(uint32_t classId) const;
    // A new object of the first class (of all types) with exactly this name; none when unknown or
    // without factory.
    TypedObject* createByName(const std::string& name) const;
    // "\n" followed by one line "<id> - <name>\n" per signal type with this number (0: every one).
    std::string list(uint32_t classId) const;

private:
    SignalRegistry();

    std::vector<const SignalType*> mAllTypes;
    std::vector<const SignalType*> mSignalTypes;
    int32_t mLastId;
};
