#include "RawDataAnalysisStartHeader.h"

#include "SerializeBase.h"

RawDataAnalysisStartHeader::RawDataAnalysisStartHeader() : RawDataHeader(1) {}

void RawDataAnalysisStartHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    timeBase.SerializeData(mode, cursor, remaining);
    SerializeBase::serializeI32(batchId, mode, cursor, remaining);
    SerializeBase::serializeI32(analysisWord, mode, cursor, remaining);
    SerializeBase::serializeI32(analysisId, mode, cursor, remaining);
    SerializeBase::serializeI32(timeSeconds, mode, cursor, remaining);
    SerializeBase::serializeI16(timeMilliseconds, mode, cursor, remaining);
    SerializeBase::serialize64(ticks, mode, cursor, remaining);
}

void RawDataAnalysisStartHeader::Fill(const Rational& timeBaseValue, int32_t batchIdValue, int32_t analysisWordValue,
                                      int32_t analysisIdValue, int32_t timeSecondsValue, int16_t timeMillisecondsValue,
                                      int64_t ticksValue)
{
    timeBase = timeBaseValue;
    batchId = batchIdValue;
    analysisWord = analysisWordValue;
    analysisId = analysisIdValue;
    timeSeconds = timeSecondsValue;
    timeMilliseconds = timeMillisecondsValue;
    ticks = ticksValue;
}
