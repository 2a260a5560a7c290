#pragma once

#include <cstdint>

#include "RawDataPoint.h"

// A point with a 64-bit floating value (kind 8). A value, like every point.
class RawDataPointDouble : public RawDataPoint
{
public:
    static constexpr uint16_t KIND = 8;

    RawDataPointDouble(uint16_t source, double value);

    double GetValue() const { return value; }

protected:
    void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void PrintValue(std::ostream& out) const override;

private:
    double value;
};
