#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a data record of an equidistant signal source (id 14): the points behind it carry
// their values alone, the first one at the start ticks. A value: used by one thread at a time, its owner's.
class RawDataEquidistantHeader : public RawDataHeader
{
public:
    explicit RawDataEquidistantHeader(uint16_t source);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(int32_t runId, int32_t recordNumber, int64_t startTicks);

private:
    int16_t sourceNumber;
    int32_t runId = 0;
    int32_t recordNumber = 0;
    int64_t startTicks = 0;
};
