#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a data record of a non-equidistant signal source (id 15): each point behind it
// carries its ticks before its value. A value: used by one thread at a time, its owner's.
class RawDataNonEquidistantHeader : public RawDataHeader
{
public:
    explicit RawDataNonEquidistantHeader(uint16_t source);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(int32_t runId, int32_t recordNumber);

private:
    int16_t sourceNumber;
    int32_t runId = 0;
    int32_t recordNumber = 0;
};
