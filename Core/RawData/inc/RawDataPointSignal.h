#pragma once

#include <cstdint>

#include "RawDataDataSignal.h"

class RawDataTimeStamp;

// The points of a signal source on their way through the raw-data timer to the manager. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class RawDataPointSignal : public RawDataDataSignal
{
    TYPED_OBJECT(RawDataPointSignal)

public:
    RawDataPointSignal();

    // Appends a RawDataPointInt32 of the source with its own copy of the stamp.
    void AddInt32Point(uint16_t source, const RawDataTimeStamp& stamp, int32_t value);
};
