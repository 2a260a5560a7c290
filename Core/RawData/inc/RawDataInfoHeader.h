#pragma once

#include <cstdint>

#include "Rational.h"
#include "RawDataHeader.h"

// The header of a monitor info record (id 11) with the time base; the monitor units fill it. A value: used by one
// thread at a time, its owner's.
class RawDataInfoHeader : public RawDataHeader
{
public:
    explicit RawDataInfoHeader(Rational timeBase);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields: the seconds and milliseconds of the time and its ticks.
    void Fill(int32_t seconds, int16_t milliseconds, int64_t infoTicks);
    int64_t GetTicks() const { return ticks; }
    const Rational& GetTimeBase() const { return timeBase; }

private:
    Rational timeBase;
    int32_t value = 0;
    int16_t shortValue = 0;
    int64_t ticks = 0;
};
