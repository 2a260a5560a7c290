#pragma once

#include "RawDataTimedSignal.h"

// The raw-data timer's signal of a tick of the raw-data clock for the manager, with the timer's run record as its
// stamp. Only the thread that holds it touches it: its maker until it is sent, then its receiver.
class RawDataTimerTickSignal : public RawDataTimedSignal
{
    TYPED_OBJECT(RawDataTimerTickSignal)

public:
    RawDataTimerTickSignal();
};
