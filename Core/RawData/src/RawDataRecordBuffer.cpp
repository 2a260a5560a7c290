/*
 * Lays out one record in a fixed block of memory, header first and items behind it. SetHeader
 * reserves room for the header, Append writes items after it, and Finish fills the reserved room.
 * The buffer keeps only a pointer to the header, which must therefore live until Finish.
 */
#include "RawDataRecordBuffer.h"

#include "RawDataHeader.h"
#include "RawDataItem.h"
#include "SerializeBase.h"

RawDataRecordBuffer::RawDataRecordBuffer(uint16_t capacity)
    : memory(std::make_unique_for_overwrite<uint8_t[]>(capacity)), writePosition(memory.get()), freeBytes(capacity),
      capacity(capacity)
{
}

RawDataRecordBuffer::~RawDataRecordBuffer() = default;

void RawDataRecordBuffer::SetHeader(RawDataHeader& newHeader)
{
    header = &newHeader;
    headerSize = static_cast<int32_t>(newHeader.SerializedSize());
    // With a capacity of 100 and a header of 20, items start at byte 20 with 80 free; after an
    // item of 30, 50 are free and GetData reports 50 bytes.
    writePosition = memory.get() + headerSize;
    freeBytes = static_cast<uint16_t>(capacity - headerSize);
}

bool RawDataRecordBuffer::Append(RawDataItem& item)
{
    const uint32_t size = item.SerializedSize();
    if (memory == nullptr || size > freeBytes)
        return false;
    uint32_t room = freeBytes;
    item.Serialize(SerializeBase::MODE_WRITE, writePosition, room);
    freeBytes = static_cast<uint16_t>(freeBytes - size);
    ++itemCount;
    return true;
}

void RawDataRecordBuffer::Finish()
{
    if (header == nullptr || memory == nullptr)
        return;
    header->SetItemCount(static_cast<uint16_t>(itemCount));
    uint8_t* start = memory.get();
    uint32_t room = static_cast<uint32_t>(headerSize);
    header->Serialize(SerializeBase::MODE_WRITE, start, room);
}

void RawDataRecordBuffer::Reset()
{
    writePosition = memory.get();
    freeBytes = capacity;
    header = nullptr;
    itemCount = 0;
    headerSize = 0;
}

void RawDataRecordBuffer::GetData(uint8_t*& data, uint32_t& length) const
{
    data = memory.get();
    length = static_cast<uint32_t>(capacity - freeBytes);
}

uint8_t RawDataRecordBuffer::GetHeaderId() const { return header != nullptr ? header->GetHeaderId() : 0; }

void RawDataRecordBuffer::Release() { (void)memory.release(); }

// Takes over a block that must come from new uint8_t[] and hold at least capacity bytes, since
// Reset counts all of them as free.
void RawDataRecordBuffer::Adopt(uint8_t* block)
{
    memory.reset(block);
    Reset();
}
