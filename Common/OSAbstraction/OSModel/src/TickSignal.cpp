#include "TickSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TickSignal, SigBase, SignalType::KIND_SIGNAL, "TickSignal")

TickSignal::TickSignal() = default;
