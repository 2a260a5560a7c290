/*
 * Runs the init phases in ascending order on one signal, writing the pointer back after each
 * phase.
 */
#include "InitSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(InitSignal, InitBaseSignal, SignalType::KIND_SIGNAL, "InitSignal")

InitSignal::InitSignal(int32_t block, int32_t phase) : InitBaseSignal(block, phase, true) {}

void runInitPhase(int32_t phase, InitSignal*& signal)
{
    // A base-typed local is needed because an InitSignal*& cannot bind to a reference to
    // InitBaseSignal*.
    InitBaseSignal* running = signal;
    InitBaseSignal::runPhase(phase, running);
    signal = static_cast<InitSignal*>(running);
}

void runInitPhases(InitSignal*& signal)
{
    for (int32_t phase = InitBaseSignal::FIRST_PHASE; phase <= InitBaseSignal::LAST_PHASE; ++phase) {
        runInitPhase(phase, signal);
    }
}
