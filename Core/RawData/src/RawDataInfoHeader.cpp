#include "RawDataInfoHeader.h"

#include "SerializeBase.h"

RawDataInfoHeader::RawDataInfoHeader(Rational timeBase) : RawDataHeader(11), timeBase(timeBase) {}

void RawDataInfoHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    timeBase.SerializeData(mode, cursor, remaining);
    SerializeBase::serializeI32(value, mode, cursor, remaining);
    SerializeBase::serializeI16(shortValue, mode, cursor, remaining);
    SerializeBase::serialize64(ticks, mode, cursor, remaining);
}

void RawDataInfoHeader::Fill(int32_t seconds, int16_t milliseconds, int64_t infoTicks)
{
    value = seconds;
    shortValue = milliseconds;
    ticks = infoTicks;
}
