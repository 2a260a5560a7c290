#pragma once

#include "SigBase.h"

// A request to the raw-data timer for a simulated run (on) or its withdrawal (off). The timer holds a
// request until the simulated run has ended and then returns it to its sender. Only the thread that
// holds it touches it.
class RawDataSimulSignal : public SigBase
{
    TYPED_OBJECT(RawDataSimulSignal)

public:
    explicit RawDataSimulSignal(bool on = false);

    bool IsOn() const { return on; }

private:
    bool on;
};
