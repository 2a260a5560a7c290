#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a source's end-of-run record: id 6 for a signal source, 8 for a scan source, with
// the reason the run ended (0 to 4). A value: used by one thread at a time, its owner's.
class RawDataSourceEndHeader : public RawDataHeader
{
public:
    RawDataSourceEndHeader(uint8_t headerId, uint16_t source);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(int32_t runId, int16_t reason);

private:
    int32_t runId = 0;
    int16_t sourceNumber;
    int16_t reason = 0;
};
