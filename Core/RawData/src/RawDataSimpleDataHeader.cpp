/*
 * Header with id 13 for sampled data: after the base fields come ticks, record number, place in
 * the batch and batch size. Fill sets these four; itemCount is serialized last and Fill leaves it
 * alone. Reordering the calls changes the record layout.
 */
#include "RawDataSimpleDataHeader.h"

#include "SerializeBase.h"

RawDataSimpleDataHeader::RawDataSimpleDataHeader() : RawDataHeader(13) {}

void RawDataSimpleDataHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataHeader::Serialize(mode, cursor, remaining);
    SerializeBase::serializeI32(firstValue, mode, cursor, remaining);
    SerializeBase::serializeI32(secondValue, mode, cursor, remaining);
    SerializeBase::serializeU8(firstFlag, mode, cursor, remaining);
    SerializeBase::serializeU8(secondFlag, mode, cursor, remaining);
    SerializeBase::serializeU16(itemCount, mode, cursor, remaining);
}

void RawDataSimpleDataHeader::Fill(int32_t ticks, int32_t recordNumber, uint8_t place, uint8_t count)
{
    firstValue = ticks;
    secondValue = recordNumber;
    firstFlag = place;
    secondFlag = count;
}
