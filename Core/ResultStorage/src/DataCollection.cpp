#include "DataCollection.h"

#include "Assertion.h"
#include "ReStoByteOrder.h"
#include "ReStoCalculate.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
TraceScope collectionScope("ResultDataCollection");

constexpr uint32_t SOURCE_ID_OFFSET = 0;
constexpr uint32_t COUNT_OFFSET = 4;
}  // namespace

DataCollection::DataCollection(uint16_t sizeInBytes)
    : ReStoRecordBase(AREA_DATA),
      size(ReStoCalculate::MultipleOfTheBlockSize(sizeInBytes)),
      buffer(new uint8_t[size]),
      ownBuffer(buffer)
{
}

DataCollection::~DataCollection()
{
    delete[] ownBuffer;
}

void DataCollection::InitializeForWrite(uint32_t newSourceId)
{
    if (buffer == nullptr)
    {
        PANIC("DataCollection::InitializeForWrite");
        return;
    }
    ReStoByteOrder::PutLittleU32(buffer + SOURCE_ID_OFFSET, newSourceId);
    ReStoByteOrder::PutLittleU32(buffer + COUNT_OFFSET, 0);
    sourceId = newSourceId;
    numberOfRecords = 0;
    recordsPassed = 0;
    firstConsecNumber = 0;
    lastConsecNumber = 0;
    cursor = HEADER_SIZE;
    usedLength = HEADER_SIZE;
    initialised = true;
}

bool DataCollection::CopyToCollection(uint8_t* record, uint16_t length, uint32_t consecutiveNumber)
{
    if (!initialised)
    {
        PANIC("DataCollection::CopyToCollection not initialised");
        return false;
    }
    const uint32_t total = static_cast<uint32_t>(length) + LENGTH_FIELD_SIZE;
    if (length < CONSECUTIVE_NUMBER_SIZE || size - usedLength < total)
        return false;
    lastConsecNumber = consecutiveNumber;
    if (firstConsecNumber == 0)
        firstConsecNumber = consecutiveNumber;
    usedLength += total;
    ReStoByteOrder::PutLittleU16(buffer + cursor, static_cast<uint16_t>(total));
    ReStoByteOrder::PutBigU32(record, consecutiveNumber);
    std::memcpy(buffer + cursor + LENGTH_FIELD_SIZE, record, length);
    ++numberOfRecords;
    ReStoByteOrder::PutLittleU32(buffer + COUNT_OFFSET, numberOfRecords);
    cursor += total;
    ++recordsPassed;
    return true;
}

uint32_t DataCollection::GetNumberOfWrittenEntries() const
{
    if (!initialised)
        PANIC("DataCollection::GetNumberOfWrittenEntries not initialised");
    return numberOfRecords;
}

void DataCollection::InitBeforeReadFromRingBuffer(uint32_t newSourceId, uint32_t length, int32_t newCuId)
{
    sourceId = newSourceId;
    cuId = newCuId;
    if (buffer != nullptr)
    {
        ReStoByteOrder::PutLittleU32(buffer + SOURCE_ID_OFFSET, 0);
        ReStoByteOrder::PutLittleU32(buffer + COUNT_OFFSET, 0);
    }
    const uint32_t expected = ReStoCalculate::MultipleOfTheBlockSize(length);
    // A length beyond the buffer is refused, so that no read ever runs past it.
    usedLength = std::min(expected, size);
    if (expected > size)
        PANIC("DataCollection::InitBeforeReadFromRingBuffer");
}

bool DataCollection::RecordLiesWithin(uint32_t offset) const
{
    if (offset + LENGTH_FIELD_SIZE > usedLength)
        return false;
    const uint32_t total = ReStoByteOrder::GetLittleU16(buffer + offset);
    return total >= LENGTH_FIELD_SIZE + CONSECUTIVE_NUMBER_SIZE && offset + total <= usedLength;
}

void DataCollection::InitializeForRead(uint32_t consecutiveNumber)
{
    if (buffer == nullptr)
    {
        PANIC("DataCollection::InitializeForRead buffer");
        return;
    }
    recordsPassed = 0;
    cursor = HEADER_SIZE;
    numberOfRecords = ReStoByteOrder::GetLittleU32(buffer + COUNT_OFFSET);
    firstConsecNumber = 0;
    lastConsecNumber = 0;
    initialised = true;
    if (consecutiveNumber == 0)
        return;
    while (recordsPassed < numberOfRecords && RecordLiesWithin(cursor))
    {
        if (ReStoByteOrder::GetBigU32(buffer + cursor + LENGTH_FIELD_SIZE) == consecutiveNumber)
            return;
        cursor += ReStoByteOrder::GetLittleU16(buffer + cursor);
        ++recordsPassed;
    }
    recordsPassed = numberOfRecords;
    PANIC("DataCollection::InitializeForRead consecNum");
}

bool DataCollection::CopyFromCollection(uint8_t* destination, uint32_t capacity, uint32_t& length)
{
    if (!initialised)
    {
        PANIC("DataCollection::CopyFromCollection not initialised");
        return false;
    }
    if (recordsPassed >= numberOfRecords || !RecordLiesWithin(cursor))
        return false;
    const uint32_t total = ReStoByteOrder::GetLittleU16(buffer + cursor);
    length = total - LENGTH_FIELD_SIZE;
    if (length > capacity)
    {
        PANIC(("DataCollection::CopyFromCollection length: " + std::to_string(length) + ">" + std::to_string(capacity))
                  .c_str());
        length = capacity;
    }
    std::memcpy(destination, buffer + cursor + LENGTH_FIELD_SIZE, length);
    ++recordsPassed;
    cursor += total;
    return true;
}

void DataCollection::DetachBeforeWorkWithRingBuffer(uint8_t*& out, uint32_t& length)
{
    initialised = false;
    out = nullptr;
    length = 0;
    if (buffer == nullptr)
    {
        PANIC("DataCollection::DetachBeforeWorkWithRingBuffer");
        return;
    }
    if (usedLength <= HEADER_SIZE)
        PANIC("DataCollection::DetachBeforeWorkWithRingBuffer no Entries");
    out = buffer;
    length = usedLength;
    buffer = nullptr;
}

void DataCollection::AttachAfterWorkWithRingBuffer(uint8_t* returned)
{
    TRACE_STREAM(collectionScope, 1, "ResultDataCollection:AttachFatSegment ");
    initialised = false;
    if (returned != ownBuffer)
    {
        PANIC("DataCollection::AttachReStoRecord pointer");
        return;
    }
    buffer = returned;
    if (ReStoByteOrder::GetLittleU32(buffer + SOURCE_ID_OFFSET) != sourceId)
        PANIC("DataCollection::AttachAfterWorkWithRingBuffer sourceId");
    cursor = HEADER_SIZE;
    recordsPassed = 0;
    if (size < usedLength)
        PANIC("DataCollection::AttachAfterWorkWithRingBuffer length");
}
