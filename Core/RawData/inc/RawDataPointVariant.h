#pragma once

#include <cstdint>
#include <vector>

#include "RawDataPoint.h"

class CAVariant;

// A point whose value is a variant (kind 17), kept as its packed values; the layout that reads them
// travels in the source's RawDataVariantInfo. A value, like every point.
class RawDataPointVariant : public RawDataPoint
{
public:
    static constexpr uint16_t KIND = 17;

    RawDataPointVariant(uint16_t source, const CAVariant& value);
    // The same with its own copy of the stamp.
    RawDataPointVariant(uint16_t source, const CAVariant& value, const RawDataTimeStamp& stamp);

    const std::vector<uint8_t>& GetPackedValues() const { return packedValues; }

protected:
    // The length (int32), then the packed values.
    void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void PrintValue(std::ostream& out) const override;

private:
    std::vector<uint8_t> packedValues;
};
