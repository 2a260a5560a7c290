#pragma once

#include <cstdint>
#include <memory>

#include "RawDataPoint.h"

// A point of a whole array of 32-bit values (kind 18), attached once after construction. A value,
// like every point.
class RawDataPointInt32Array : public RawDataPoint
{
public:
    static constexpr uint16_t KIND = 18;

    explicit RawDataPointInt32Array(uint16_t source);

    // Copies count values. A second attach is reported as a panic and then replaces the first.
    void AttachData(int32_t count, const int32_t* values);
    int32_t GetCount() const { return count; }

protected:
    // The count (uint32), then exactly count values.
    void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Nothing after " : ".
    void PrintValue(std::ostream& out) const override;

private:
    int32_t count = 0;
    std::unique_ptr<int32_t[]> values;
};
