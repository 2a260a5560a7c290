/*
 * Heads a record of a single source with its run id, record number and item count, placed behind
 * the common header part.
 */
#include "RawDataNonEquidistantHeader.h"

#include "SerializeBase.h"

// The cast keeps the 16 bits: source 40000 is held as -25536.
RawDataNonEquidistantHeader::RawDataNonEquidistantHeader(uint16_t source)
    : RawDataHeader(15), sourceNumber(static_cast<int16_t>(source))
{
}

void RawDataNonEquidistantHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI16(sourceNumber, mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
    SerializeBase::serializeI32(recordNumber, mode, cursor, remaining);
    SerializeBase::serializeU16(itemCount, mode, cursor, remaining);
}

// Leaves the source number and the item count as they are.
void RawDataNonEquidistantHeader::Fill(int32_t runIdValue, int32_t recordNumberValue)
{
    runId = runIdValue;
    recordNumber = recordNumberValue;
}
