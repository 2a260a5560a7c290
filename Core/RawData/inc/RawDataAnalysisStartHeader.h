#pragma once

#include <cstdint>

#include "Rational.h"
#include "RawDataHeader.h"

// The header of an analysis start record (id 1), written by the run manager. A value: used by one thread at a time, its
// owner's.
class RawDataAnalysisStartHeader : public RawDataHeader
{
public:
    RawDataAnalysisStartHeader();

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Sets the kind's fields.
    void Fill(const Rational& timeBase, int32_t batchId, int32_t analysisWord, int32_t analysisId, int32_t timeSeconds,
              int16_t timeMilliseconds, int64_t ticks);

private:
    Rational timeBase;
    int32_t batchId = 0;
    int32_t analysisWord = 0;
    int32_t analysisId = 0;
    int32_t timeSeconds = 0;
    int16_t timeMilliseconds = 0;
    int64_t ticks = 0;
};
