#pragma once

#include "TracePointBase.h"

// A trace point of a diagnostic converter channel, named "ADC_" + channel. A channel that the calling
// core's converter does not have reads 0.
class TracePointADC : public TracePointBase
{
    TYPED_OBJECT(TracePointADC)

public:
    explicit TracePointADC(uint8_t channel);

    RawDataItem* makePoint(RawDataSignalService& rawData, uint16_t source) override;

private:
    uint8_t channel;
};
