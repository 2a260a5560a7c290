#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a source's start-of-run record: id 5 for a signal source, 7 for a scan source. The
// source's description follows it. A value: used by one thread at a time, its owner's.
class RawDataSourceStartHeader : public RawDataHeader
{
public:
    explicit RawDataSourceStartHeader(uint8_t headerId);

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(int32_t runId);

private:
    int32_t runId = 0;
};
