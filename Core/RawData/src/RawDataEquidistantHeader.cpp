#include "RawDataEquidistantHeader.h"

#include "SerializeBase.h"

RawDataEquidistantHeader::RawDataEquidistantHeader(uint16_t source)
    : RawDataHeader(14), sourceNumber(static_cast<int16_t>(source))
{
}

void RawDataEquidistantHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI16(sourceNumber, mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
    SerializeBase::serializeI32(recordNumber, mode, cursor, remaining);
    SerializeBase::serializeU16(itemCount, mode, cursor, remaining);
    SerializeBase::serialize64(startTicks, mode, cursor, remaining);
}

void RawDataEquidistantHeader::Fill(int32_t runIdValue, int32_t recordNumberValue, int64_t startTicksValue)
{
    runId = runIdValue;
    recordNumber = recordNumberValue;
    startTicks = startTicksValue;
}
