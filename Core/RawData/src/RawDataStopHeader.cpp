/*
 * Header with two ids, a run id and a 64-bit tick value. Fill sets them together, and Serialize
 * handles them behind the base fields in an order that is the data layout, so reader and writer
 * must agree on it.
 */
#include "RawDataStopHeader.h"

#include "SerializeBase.h"

RawDataStopHeader::RawDataStopHeader(uint8_t headerId) : RawDataHeader(CheckedId(headerId, 2, 4)) {}

void RawDataStopHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI32(analysisId, mode, cursor, remaining);
    SerializeBase::serializeI32(secondId, mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
    SerializeBase::serialize64(ticks, mode, cursor, remaining);
}

void RawDataStopHeader::Fill(int32_t analysisIdValue, int32_t secondIdValue, int32_t runIdValue, int64_t ticksValue)
{
    analysisId = analysisIdValue;
    secondId = secondIdValue;
    runId = runIdValue;
    ticks = ticksValue;
}
