#include "SignalType.h"

#include "SignalRegistry.h"

SignalType::SignalType(int32_t kind, uint32_t classId, const char* name, Factory factory)
    : mKind(kind), mClassId(classId), mName(name), mFactory(factory)
{
    SignalRegistry::instance().add(*this);
}

SignalType::SignalType(int32_t kind, const char* name) : SignalType(kind, name, nullptr) {}

SignalType::SignalType(int32_t kind, const char* name, Factory factory)
    : mKind(kind), mClassId(0), mName(name), mFactory(factory)
{
    SignalRegistry::instance().addWithNewId(*this);
}

SignalType::~SignalType() = default;

TypedObject* SignalType::create() const
{
    return mFactory != nullptr ? mFactory() : nullptr;
}
