/*
 * Builds the base signal with init true, which selects the start texts, and forwards the phase
 * runs to the shared templates.
 */
#include "InitSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(InitSignal, InitBaseSignal, SignalType::KIND_SIGNAL, "InitSignal")

InitSignal::InitSignal(int32_t block, int32_t phase) : InitBaseSignal(block, phase, true) {}

void runInitPhase(int32_t phase, InitSignal*& signal)
{
    InitBaseSignal::runPhaseOf(phase, signal);
}

void runInitPhases(InitSignal*& signal)
{
    InitBaseSignal::runPhasesOf(signal);
}
