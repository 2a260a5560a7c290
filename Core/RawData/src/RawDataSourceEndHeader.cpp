/*
 * Header with a run id, a source number and a reason, serialized behind the base fields in a fixed
 * order.
 */
#include "RawDataSourceEndHeader.h"

#include "SerializeBase.h"

// The source number keeps its 16 bits but turns signed: 65535 is held as -1.
RawDataSourceEndHeader::RawDataSourceEndHeader(uint8_t headerId, uint16_t source)
    : RawDataHeader(CheckedId(headerId, 6, 8)), sourceNumber(static_cast<int16_t>(source))
{
}

void RawDataSourceEndHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
    SerializeBase::serializeI16(sourceNumber, mode, cursor, remaining);
    SerializeBase::serializeI16(reason, mode, cursor, remaining);
}

void RawDataSourceEndHeader::Fill(int32_t runIdValue, int16_t reasonValue)
{
    runId = runIdValue;
    reason = reasonValue;
}
