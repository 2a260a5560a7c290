#pragma once

#include <cstdint>

#include "RawDataHeader.h"

// The header of a run-created record (id 3), written by the run manager. A value: used by one thread at a time, its
// owner's.
class RawDataRunCreatedHeader : public RawDataHeader
{
public:
    RawDataRunCreatedHeader();

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(int32_t analysisId, int32_t secondId, int32_t runId, int64_t ticks, uint8_t flag);

private:
    int32_t analysisId = 0;
    int32_t secondId = 0;
    int32_t runId = 0;
    int64_t ticks = 0;
    uint8_t flag = 0;
};
