#pragma once

#include "RawDataTimeStampSignal.h"

#include <cstdint>

// One intensity sample of the delay sensor on its way through the raw-data timer, which stamps it, back
// to the sensor's process.
class DelaySensorSig : public RawDataTimeStampSignal
{
    TYPED_OBJECT(DelaySensorSig)

public:
    DelaySensorSig();
    explicit DelaySensorSig(uint32_t value);
    ~DelaySensorSig() override;

    uint32_t getValue() const { return value; }

private:
    uint32_t value = 0;
};
