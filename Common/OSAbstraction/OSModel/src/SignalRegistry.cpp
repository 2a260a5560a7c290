#include "SignalRegistry.h"

#include <cstdio>

#include "SignalType.h"

namespace {

const SignalType* findIn(const std::vector<const SignalType*>& types, uint32_t classId)
{
    for (const SignalType* type : types) {
        if (type->getClassId() == classId) {
            return type;
        }
    }
    return nullptr;
}

TypedObject* createFrom(const SignalType* type)
{
    return type != nullptr ? type->create() : nullptr;
}

}  // namespace

SignalRegistry& SignalRegistry::instance()
{
    static SignalRegistry registry;
    return registry;
}

SignalRegistry::SignalRegistry() : mLastId(static_cast<int32_t>(FIRST_NEW_ID) - 1) {}

SignalRegistry::~SignalRegistry() = default;

void SignalRegistry::add(SignalType& record)
{
    mAllTypes.push_back(&record);
    if (record.getKind() == SignalType::KIND_SIGNAL) {
        mSignalTypes.push_back(&record);
    }
}

void SignalRegistry::addWithNewId(SignalType& record)
{
    ++mLastId;
    record.mClassId = static_cast<uint32_t>(mLastId);
    add(record);
}

const SignalType* SignalRegistry::find(uint32_t classId, int32_t listSelector) const
{
    return findIn(listSelector == LIST_SIGNALS ? mSignalTypes : mAllTypes, classId);
}

TypedObject* SignalRegistry::create(uint32_t classId) const
{
    return createFrom(find(classId, LIST_SIGNALS));
}

TypedObject* SignalRegistry::createAnyKind(uint32_t classId) const
{
    return createFrom(find(classId, LIST_ALL));
}

TypedObject* SignalRegistry::createByName(const std::string& name) const
{
    for (const SignalType* type : mAllTypes) {
        if (name == type->getName()) {
            return type->create();
        }
    }
    return nullptr;
}

std::string SignalRegistry::list(uint32_t classId) const
{
    std::string text = "\n";
    for (const SignalType* type : mSignalTypes) {
        if (classId == 0 || classId == type->getClassId()) {
            char number[16];
            std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(type->getClassId()));
            text += number;
            text += " - ";
            text += type->getName();
            text += "\n";
        }
    }
    return text;
}
