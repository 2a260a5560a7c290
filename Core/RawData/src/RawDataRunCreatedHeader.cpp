/*
 * Serializes the fields that a run-created header adds behind those of RawDataHeader. Fill sets
 * them, and Serialize handles them in the same order for size, read and write, so the sequence of
 * its calls is the byte layout and both ends depend on it.
 */
#include "RawDataRunCreatedHeader.h"

#include "SerializeBase.h"

RawDataRunCreatedHeader::RawDataRunCreatedHeader() : RawDataHeader(3) {}

void RawDataRunCreatedHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI32(analysisId, mode, cursor, remaining);
    SerializeBase::serializeI32(secondId, mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
    SerializeBase::serialize64(ticks, mode, cursor, remaining);
    SerializeBase::serializeU8(flag, mode, cursor, remaining);
}

void RawDataRunCreatedHeader::Fill(int32_t analysisIdValue, int32_t secondIdValue, int32_t runIdValue,
                                   int64_t ticksValue, uint8_t flagValue)
{
    analysisId = analysisIdValue;
    secondId = secondIdValue;
    runId = runIdValue;
    ticks = ticksValue;
    flag = flagValue;
}
