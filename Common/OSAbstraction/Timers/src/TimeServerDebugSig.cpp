/*
 * Defines the signal on which the timer server dumps its state.
 */
#include "TimeServerDebugSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TimeServerDebugSig, SigBase, SignalType::KIND_SIGNAL, "TimeServerDebugSig")

TimeServerDebugSig::TimeServerDebugSig() = default;
