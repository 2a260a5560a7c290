#pragma once

#include <cstdint>

#include "SigBase.h"

// The manager's word to the raw-data timer at which run ticks the next run's tick count starts
// (negative: a head start). Only the thread that holds it touches it.
class RawDataTickOffsetSignal : public SigBase
{
    TYPED_OBJECT(RawDataTickOffsetSignal)

public:
    explicit RawDataTickOffsetSignal(int64_t offset = 0);

    int64_t GetOffset() const { return offset; }

private:
    int64_t offset;
};
