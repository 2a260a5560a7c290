#pragma once

#include <cstdint>

#include "RawDataRecordBuffer.h"

// A record buffer that knows the run its record belongs to, by which the run manager queues it. A
// value: used by one thread at a time, its owner's.
class RawDataRunRecordBuffer : public RawDataRecordBuffer
{
public:
    explicit RawDataRunRecordBuffer(uint16_t capacity);

    void SetRunId(int32_t id) { runId = id; }
    int32_t GetRunId() const { return runId; }

private:
    int32_t runId = 0;
};
