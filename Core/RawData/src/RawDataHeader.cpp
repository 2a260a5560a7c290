#include "RawDataHeader.h"

#include "Assertion.h"
#include "SerializeBase.h"

RawDataHeader::RawDataHeader(uint8_t headerId) : headerId(headerId) {}

RawDataHeader::~RawDataHeader() = default;

uint8_t RawDataHeader::CheckedId(uint8_t headerId, uint8_t first, uint8_t second)
{
    if (headerId != first && headerId != second)
        PANIC("RawData: Invalid header ID");
    return headerId;
}

void RawDataHeader::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeI32(firstWord, mode, cursor, remaining);
    SerializeBase::serializeU8(formatByte, mode, cursor, remaining);
    SerializeBase::serializeU8(headerId, mode, cursor, remaining);
    SerializeBase::serializeI32(lastWord, mode, cursor, remaining);
}

uint32_t RawDataHeader::SerializedSize()
{
    uint8_t* none = nullptr;
    uint32_t count = 0;
    Serialize(SerializeBase::MODE_SIZE, none, count);
    return count;
}
