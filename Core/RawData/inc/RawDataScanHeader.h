#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a scan record (id 16): one scan point with its item header follows. A value: used by one thread at a
// time, its owner's.
class RawDataScanHeader : public RawDataHeader
{
public:
    explicit RawDataScanHeader(uint16_t source);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(int32_t runId, int32_t recordNumber, int64_t ticks);
    void SetSourceNumber(uint16_t source) { sourceNumber = static_cast<int16_t>(source); }

private:
    int16_t sourceNumber;
    int32_t runId = 0;
    int32_t recordNumber = 0;
    int64_t ticks = 0;
};
