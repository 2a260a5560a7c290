#pragma once

#include <cstdint>

#include "Rational.h"
#include "RawDataHeader.h"

// The header of the signal monitor's info record (id 12) with the time base; the monitor fills it. A value: used by one
// thread at a time, its owner's.
class RawDataSimpleInfoHeader : public RawDataHeader
{
public:
    explicit RawDataSimpleInfoHeader(Rational timeBase);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields: the seconds, milliseconds and the low ticks word of the time, the
    // monitor's period and the record's place k of n.
    void Fill(int32_t seconds, int16_t milliseconds, int32_t ticks, uint8_t period, uint8_t place, uint8_t count);

private:
    Rational timeBase;
    int32_t value = 0;
    int16_t shortValue = 0;
    int32_t secondValue = 0;
    uint8_t firstFlag = 1;
    uint8_t secondFlag = 1;
    uint8_t thirdFlag = 1;
};
