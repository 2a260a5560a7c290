/*
 * Carries the ids, ticks and time of a run boundary behind the common header part: Fill sets the
 * values and Serialize passes them on in a fixed order.
 */
#include "RawDataMonitorHeader.h"

#include "SerializeBase.h"

RawDataMonitorHeader::RawDataMonitorHeader(uint8_t headerId) : RawDataHeader(CheckedId(headerId, 9, 10)) {}

// Cursor and remaining length are references, so each call continues where the previous one ended.
// Changing the order or a width changes the layout.
void RawDataMonitorHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI32(firstValue, mode, cursor, remaining);
    SerializeBase::serializeI32(secondValue, mode, cursor, remaining);
    SerializeBase::serializeI32(thirdValue, mode, cursor, remaining);
    SerializeBase::serializeI16(shortValue, mode, cursor, remaining);
    SerializeBase::serialize64(ticks, mode, cursor, remaining);
    SerializeBase::serializeI32(lastValue, mode, cursor, remaining);
}

void RawDataMonitorHeader::Fill(int32_t analysisId, int32_t secondId, int32_t runId, int16_t milliseconds,
                                int64_t boundaryTicks, int32_t seconds)
{
    firstValue = analysisId;
    secondValue = secondId;
    thirdValue = runId;
    shortValue = milliseconds;
    ticks = boundaryTicks;
    lastValue = seconds;
}
