#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a monitor start (id 9) or stop record (id 10) of the monitor units, which fill it. A value: used by one
// thread at a time, its owner's.
class RawDataMonitorHeader : public RawDataHeader
{
public:
    explicit RawDataMonitorHeader(uint8_t headerId);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields from a run boundary: its analysis id, second id and run id, the
    // milliseconds, ticks and seconds of its time.
    void Fill(int32_t analysisId, int32_t secondId, int32_t runId, int16_t milliseconds, int64_t boundaryTicks,
              int32_t seconds);

private:
    int32_t firstValue = 0;
    int32_t secondValue = 0;
    int32_t thirdValue = 0;
    int16_t shortValue = 0;
    int64_t ticks = 0;
    int32_t lastValue = 0;
};
