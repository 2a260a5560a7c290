#include "PushSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(PushSignal, SigBase, SignalType::KIND_SIGNAL, "PushSignal", &newTypedObject<PushSignal>)

PushSignal::PushSignal() = default;

PushSignal::PushSignal(const std::string& source, int32_t stamp, const std::string& list)
    : PushSignal(source, stamp, list, 0)
{
}

PushSignal::PushSignal(const std::string& source, int32_t stamp, const std::string& list, int32_t marker)
    : source(source), stamp(stamp), list(list), marker(marker)
{
}

PushSignal::~PushSignal() = default;
