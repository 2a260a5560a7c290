#include "RawDataItem.h"

#include <ostream>

#include "SerializeBase.h"

RawDataItem::RawDataItem(uint16_t kind) : kind(kind) {}

RawDataItem::~RawDataItem() = default;

uint32_t RawDataItem::SerializedSize()
{
    uint8_t* none = nullptr;
    uint32_t count = 0;
    Serialize(SerializeBase::MODE_SIZE, none, count);
    return count;
}

void RawDataItem::UpdateSize(int32_t mode)
{
    if (mode != SerializeBase::MODE_SIZE)
        size = static_cast<uint16_t>(SerializedSize());
}

void RawDataItem::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    UpdateSize(mode);
    SerializeBase::serializeU16(sourceNumber, mode, cursor, remaining);
    SerializeBase::serializeU16(size, mode, cursor, remaining);
}

void RawDataItem::Print(std::ostream& out) const { out << "no. " << sourceNumber << ", type " << kind; }
