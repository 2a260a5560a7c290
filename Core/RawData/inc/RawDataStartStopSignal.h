#pragma once

#include "RawDataTimedSignal.h"

// The raw-data timer's signal of a run or analysis boundary, with the timer's run record as its stamp. Only the thread
// that holds it touches it: its maker until it is sent, then its receiver.
class RawDataStartStopSignal : public RawDataTimedSignal
{
    TYPED_OBJECT(RawDataStartStopSignal)

public:
    RawDataStartStopSignal();
};
