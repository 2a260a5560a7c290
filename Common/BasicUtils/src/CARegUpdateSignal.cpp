#include "CARegUpdateSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CARegUpdateSignal, SigBase, SignalType::KIND_SIGNAL, "CARegUpdateSignal")

CARegUpdateSignal::CARegUpdateSignal(const CARegChangeMap& changes, const std::string& coreName)
    : changes(changes), coreName(coreName)
{
}

CARegUpdateSignal::~CARegUpdateSignal() = default;
