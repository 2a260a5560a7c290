#include "DeInitSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DeInitSignal, InitBaseSignal, SignalType::KIND_SIGNAL, "DeInitSignal")

DeInitSignal::DeInitSignal(int32_t block, int32_t phase) : InitBaseSignal(block, phase, false) {}

void runDeInitPhase(int32_t phase, DeInitSignal*& signal)
{
    InitBaseSignal* running = signal;
    InitBaseSignal::runPhase(phase, running);
    signal = static_cast<DeInitSignal*>(running);
}

void runDeInitPhases(DeInitSignal*& signal)
{
    for (int32_t phase = InitBaseSignal::FIRST_PHASE; phase <= InitBaseSignal::LAST_PHASE; ++phase) {
        runDeInitPhase(phase, signal);
    }
}
