#pragma once

#include <cstdint>

#include "RawDataTimeStamp.h"

// The raw-data timer's state of the clock, the run and the analysis: the stamp's own fields (run id,
// last ended run, ticks, the simulation flag, run ticks) and the ids and times of the current run and
// analysis. The timer sends full copies of it with its boundaries and ticks; receivers read it as a
// stamp or as a run record. A value: used by one thread at a time.
class RawDataRunRecord : public RawDataTimeStamp
{
public:
    RawDataRunRecord() = default;
    RawDataRunRecord(const RawDataRunRecord& other) = default;
    RawDataRunRecord& operator=(const RawDataRunRecord& other) = default;
    ~RawDataRunRecord() override;

    bool IsSimulation() const { return GetFlag() != 0; }
    void SetSimulation(bool value) { SetFlag(value ? 1 : 0); }

    int32_t batchId = 0;
    int32_t analysisWord = 0;
    int32_t analysisId = 0;
    int32_t secondId = 0;
    int64_t analysisTicks = 0;
    uint32_t tickCount = 0;
    int32_t timeSeconds = 0;
    uint16_t timeMilliseconds = 0;
    bool runActive = false;
    bool analysisActive = false;
};
