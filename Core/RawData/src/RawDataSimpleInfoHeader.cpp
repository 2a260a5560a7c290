/*
 * Header with id 12 describing sampled sources: the time base, then time, ticks, period, place and
 * batch size. The time base is fixed at construction, Fill replaces the other values for each
 * record, and itemCount stays untouched by it. The order of calls in Serialize is the record
 * layout, so it must stay as it is.
 */
#include "RawDataSimpleInfoHeader.h"

#include "SerializeBase.h"

RawDataSimpleInfoHeader::RawDataSimpleInfoHeader(Rational timeBase) : RawDataHeader(12), timeBase(timeBase) {}

void RawDataSimpleInfoHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    timeBase.SerializeData(mode, cursor, remaining);
    SerializeBase::serializeI32(value, mode, cursor, remaining);
    SerializeBase::serializeI16(shortValue, mode, cursor, remaining);
    SerializeBase::serializeI32(secondValue, mode, cursor, remaining);
    SerializeBase::serializeU8(firstFlag, mode, cursor, remaining);
    SerializeBase::serializeU8(secondFlag, mode, cursor, remaining);
    SerializeBase::serializeU8(thirdFlag, mode, cursor, remaining);
    SerializeBase::serializeU16(itemCount, mode, cursor, remaining);
}

void RawDataSimpleInfoHeader::Fill(int32_t seconds, int16_t milliseconds, int32_t ticks, uint8_t period, uint8_t place,
                                   uint8_t count)
{
    value = seconds;
    shortValue = milliseconds;
    secondValue = ticks;
    firstFlag = period;
    secondFlag = place;
    thirdFlag = count;
}
