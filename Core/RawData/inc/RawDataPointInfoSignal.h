#pragma once

#include "RawDataInfoSignal.h"

// The description of a point (signal) source on its way to the raw-data manager. Only the thread that
// holds it touches it: its maker until it is sent, then its receiver.
class RawDataPointInfoSignal : public RawDataInfoSignal
{
    TYPED_OBJECT(RawDataPointInfoSignal)

public:
    RawDataPointInfoSignal();
};
