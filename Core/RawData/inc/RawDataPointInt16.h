#pragma once

#include <cstdint>

#include "RawDataPoint.h"

// A point with a 16-bit value (kind 4). A value, like every point.
class RawDataPointInt16 : public RawDataPoint
{
public:
    static constexpr uint16_t KIND = 4;

    RawDataPointInt16(uint16_t source, int16_t value);

    int16_t GetValue() const { return value; }

protected:
    void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void PrintValue(std::ostream& out) const override;

private:
    int16_t value;
};
