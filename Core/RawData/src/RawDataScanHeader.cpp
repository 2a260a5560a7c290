/*
 * Extends the base header by source number, run id, record number and ticks. Fill sets the last
 * three before a record goes out, and the order of calls in Serialize fixes the field layout.
 */
#include "RawDataScanHeader.h"

#include "SerializeBase.h"

// Stored signed with the same 16 bits: 65535 is held as -1.
RawDataScanHeader::RawDataScanHeader(uint16_t source) : RawDataHeader(16), sourceNumber(static_cast<int16_t>(source)) {}

void RawDataScanHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI16(sourceNumber, mode, cursor, remaining);
    SerializeBase::serializeI32(runId, mode, cursor, remaining);
    SerializeBase::serializeI32(recordNumber, mode, cursor, remaining);
    SerializeBase::serialize64(ticks, mode, cursor, remaining);
}

void RawDataScanHeader::Fill(int32_t runIdValue, int32_t recordNumberValue, int64_t ticksValue)
{
    runId = runIdValue;
    recordNumber = recordNumberValue;
    ticks = ticksValue;
}
