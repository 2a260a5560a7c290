#pragma once

#include <cstdint>

#include "RawDataPoint.h"

// A point with a 32-bit value (kind 6). A value, like every point.
class RawDataPointInt32 : public RawDataPoint
{
public:
    static constexpr uint16_t KIND = 6;

    RawDataPointInt32(uint16_t source, int32_t value);

    int32_t GetValue() const { return value; }
    void SetValue(int32_t newValue) { value = newValue; }

protected:
    void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void PrintValue(std::ostream& out) const override;

private:
    int32_t value;
};
