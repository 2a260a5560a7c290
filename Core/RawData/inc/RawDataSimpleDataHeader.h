#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of the signal monitor's monitor record (id 13); the monitor fills it. A value: used by one thread at a
// time, its owner's.
class RawDataSimpleDataHeader : public RawDataHeader
{
public:
    RawDataSimpleDataHeader();

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields: the low ticks word of the time, the monitor's record number and the
    // record's place k of n.
    void Fill(int32_t ticks, int32_t recordNumber, uint8_t place, uint8_t count);

private:
    int32_t firstValue = 0;
    int32_t secondValue = 1;
    uint8_t firstFlag = 1;
    uint8_t secondFlag = 1;
};
