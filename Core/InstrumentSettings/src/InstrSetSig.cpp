/*
 * Defines the signal that carries one job number, key and value, and registers its type with
 * make() as the factory.
 */
#include "InstrSetSig.h"

#include "SignalType.h"

namespace
{
TypedObject* make()
{
    return new InstrSetSig();
}
}  // namespace

TYPED_OBJECT_DEFINE(InstrSetSig, SigBase, SignalType::KIND_SIGNAL, "InstrSetSig", &make)

InstrSetSig::InstrSetSig() = default;

InstrSetSig::InstrSetSig(int32_t job, const std::string& key, const std::string& value)
    : job(job), key(key), value(value)
{
}

InstrSetSig::~InstrSetSig() = default;
