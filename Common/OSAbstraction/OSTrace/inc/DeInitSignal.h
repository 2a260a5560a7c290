#pragma once

#include "InitBaseSignal.h"

// The stop signal of a core: carries the DEINIT phases to the core's processes. Only the thread that
// holds it touches it: the process it was last sent to.
class DeInitSignal : public InitBaseSignal {
    TYPED_OBJECT(DeInitSignal)

public:
    DeInitSignal(int32_t block, int32_t phase);
};

// Runs the DEINIT phase and its inserted sub-phases with signal (InitBaseSignal::runPhase).
void runDeInitPhase(int32_t phase, DeInitSignal*& signal);
// Runs the DEINIT phases 1 to 6 in turn.
void runDeInitPhases(DeInitSignal*& signal);
