/*
 * Defines a signal that carries one on/off flag, with its type data.
 */
#include "RawDataSimulSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataSimulSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataSimulSignal",
                    &newTypedObject<RawDataSimulSignal>)

RawDataSimulSignal::RawDataSimulSignal(bool on) : on(on) {}
