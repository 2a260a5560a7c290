#pragma once

#include "InitBaseSignal.h"

// The start signal of a core: carries the INIT phases to the core's processes. Only the thread that
// holds it touches it: the process it was last sent to.
class InitSignal : public InitBaseSignal {
    TYPED_OBJECT(InitSignal)

public:
    InitSignal(int32_t block, int32_t phase);
};

// Runs the INIT phase and its inserted sub-phases with signal (InitBaseSignal::runPhase).
void runInitPhase(int32_t phase, InitSignal*& signal);
// Runs the INIT phases 1 to 6 in turn.
void runInitPhases(InitSignal*& signal);
