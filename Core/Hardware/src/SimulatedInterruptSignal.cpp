#include "SimulatedInterruptSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SimulatedInterruptSignal, SigBase, SignalType::KIND_SIGNAL, "SimulatedInterruptSignal")

SimulatedInterruptSignal::~SimulatedInterruptSignal() = default;
