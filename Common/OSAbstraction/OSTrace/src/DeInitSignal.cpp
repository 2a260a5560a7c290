/*
 * Builds the base signal with init false, which selects the stop texts, and forwards the phase
 * runs to the shared templates.
 */
#include "DeInitSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DeInitSignal, InitBaseSignal, SignalType::KIND_SIGNAL, "DeInitSignal")

DeInitSignal::DeInitSignal(int32_t block, int32_t phase) : InitBaseSignal(block, phase, false) {}

void runDeInitPhase(int32_t phase, DeInitSignal*& signal)
{
    InitBaseSignal::runPhaseOf(phase, signal);
}

void runDeInitPhases(DeInitSignal*& signal)
{
    InitBaseSignal::runPhasesOf(signal);
}
