#pragma once

#include <cstdint>

#include "RawDataTimeStamp.h"

// Gives a point's stamp other ticks while the point is handed to a record handler (its ticks relative
// to the run) and puts the stamp's own ticks back at the end of the scope.
class RawDataHandOverTicks
{
public:
    RawDataHandOverTicks(RawDataTimeStamp& stamp, int64_t ticks) : stamp(stamp), ownTicks(stamp.GetTicks())
    {
        stamp.SetTicks(ticks);
    }
    ~RawDataHandOverTicks() { stamp.SetTicks(ownTicks); }
    RawDataHandOverTicks(const RawDataHandOverTicks&) = delete;
    RawDataHandOverTicks& operator=(const RawDataHandOverTicks&) = delete;

private:
    RawDataTimeStamp& stamp;
    int64_t ownTicks;
};
