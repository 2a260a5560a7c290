/*
 * Gives the signal that drives TraceOSProcess its runtime type below SigBase.
 */
#include "TraceOSPeriodicSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TraceOSPeriodicSig, SigBase, SignalType::KIND_SIGNAL, "TraceOSPeriodicSig")

TraceOSPeriodicSig::TraceOSPeriodicSig() = default;
