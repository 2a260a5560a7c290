#include "FatSegment.h"

#include "Assertion.h"
#include "ReStoByteOrder.h"
#include "ReStoCalculate.h"
#include "Trace.h"

#include <cstring>

namespace
{
TraceScope fatScope("ResultDataFatSegment");

constexpr uint32_t NEXT_OFFSET = 0;
constexpr uint32_t UNUSED_OFFSET = 2;
constexpr uint32_t FIRST_OFFSET = 4;
constexpr uint32_t LENGTH_OFFSET = 8;
constexpr int16_t END_OF_CHAIN = -1;

int16_t CheckedEntries(int16_t entries)
{
    if (entries <= 0)
    {
        PANIC("FatSegment Constructor");
        return 0;
    }
    return entries;
}
}  // namespace

FatSegment::FatSegment(int16_t entries)
    : ReStoRecordBase(AREA_FAT),
      entriesPerFat(CheckedEntries(entries)),
      size(ReStoCalculate::MultipleOfTheBlockSize(entriesPerFat > 0 ? ENTRY_SIZE * entriesPerFat : 1)),
      buffer(new uint8_t[size]),
      ownBuffer(buffer)
{
}

FatSegment::~FatSegment()
{
    delete[] ownBuffer;
}

uint8_t* FatSegment::GetFatEntryPointer(int16_t position) const
{
    if (!IsValidPosition(position) || buffer == nullptr)
    {
        PANIC("FatSegment::GetFatEntryPointer");
        return nullptr;
    }
    return buffer + ENTRY_SIZE * static_cast<uint32_t>(position);
}

void FatSegment::ReadEntry(const uint8_t* entry, uint32_t& firstConsecNumber, uint32_t& usedLength)
{
    firstConsecNumber = ReStoByteOrder::GetLittleU32(entry + FIRST_OFFSET);
    usedLength = ReStoByteOrder::GetLittleU32(entry + LENGTH_OFFSET);
}

bool FatSegment::NewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position)
{
    if (usedCount >= entriesPerFat)
        return false;
    ++usedCount;
    uint8_t* entry = GetFatEntryPointer(static_cast<int16_t>(usedCount - 1));
    if (entry == nullptr)
    {
        --usedCount;
        return false;
    }
    position = static_cast<int16_t>(usedCount - 1);
    ReStoByteOrder::PutLittleI16(entry + NEXT_OFFSET, END_OF_CHAIN);
    ReStoByteOrder::PutLittleU16(entry + UNUSED_OFFSET, 0);
    ReStoByteOrder::PutLittleU32(entry + FIRST_OFFSET, firstConsecNumber);
    ReStoByteOrder::PutLittleU32(entry + LENGTH_OFFSET, usedLength);
    return true;
}

bool FatSegment::FirstNewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:FirstNewEntry ");
    return NewEntry(firstConsecNumber, usedLength, position);
}

bool FatSegment::NextNewEntry(uint32_t firstConsecNumber, uint32_t usedLength, int16_t& position)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:NextNewEntry ");
    if (!IsValidPosition(position))
    {
        PANIC("FatSegment::NextNewEntry bad position");
        return false;
    }
    int16_t added = 0;
    if (!NewEntry(firstConsecNumber, usedLength, added))
        return false;
    ReStoByteOrder::PutLittleI16(GetFatEntryPointer(position) + NEXT_OFFSET, added);
    position = added;
    return true;
}

void FatSegment::GetEntry(uint32_t& firstConsecNumber, uint32_t& usedLength, int16_t position)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:GetEntry ");
    if (!IsValidPosition(position))
    {
        PANIC("FatSegment::GetEntry bad position");
        return;
    }
    if (const uint8_t* entry = GetFatEntryPointer(position))
        ReadEntry(entry, firstConsecNumber, usedLength);
}

bool FatSegment::GetNextEntry(uint32_t& firstConsecNumber, uint32_t& usedLength, int16_t& position)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:GetNextEntry ");
    if (!IsValidPosition(position))
    {
        PANIC("FatSegment::GetEntry bad position");
        return false;
    }
    const uint8_t* entry = GetFatEntryPointer(position);
    const int16_t next = entry != nullptr ? ReStoByteOrder::GetLittleI16(entry + NEXT_OFFSET) : END_OF_CHAIN;
    if (next == END_OF_CHAIN)
        return false;
    const uint8_t* nextEntry = GetFatEntryPointer(next);
    if (nextEntry == nullptr)
        return false;
    position = next;
    ReadEntry(nextEntry, firstConsecNumber, usedLength);
    return true;
}

bool FatSegment::FindEntryByConsecNumber(uint32_t consecutiveNumber, int16_t& position)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:FindEntryByConsecNumber ");
    if (!IsValidPosition(position))
    {
        PANIC("FatSegment::FindEntryByConsecNumber bad position");
        return false;
    }
    // A chain visits each used entry at most once; the bound keeps a damaged chain from looping.
    int16_t current = position;
    for (int16_t visited = 0; visited < usedCount && IsValidPosition(current); ++visited)
    {
        const uint8_t* entry = GetFatEntryPointer(current);
        if (entry == nullptr)
            return false;
        if (ReStoByteOrder::GetLittleU32(entry + FIRST_OFFSET) == consecutiveNumber)
        {
            position = current;
            return true;
        }
        current = ReStoByteOrder::GetLittleI16(entry + NEXT_OFFSET);
    }
    return false;
}

void FatSegment::CreateAClone(FatSegment& other) const
{
    if (other.entriesPerFat != entriesPerFat || buffer == nullptr || other.buffer == nullptr)
    {
        PANIC("FatSegment::CreateAClone");
        return;
    }
    other.usedCount = usedCount;
    std::memcpy(other.buffer, buffer, size);
}

void FatSegment::DetachFatSegmentBuffer(uint8_t*& out, uint32_t& length)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:DetachFatSegment ");
    out = nullptr;
    length = 0;
    if (buffer == nullptr)
    {
        PANIC("FatSegment::DetachFatSegmentBuffer");
        return;
    }
    out = buffer;
    length = ENTRY_SIZE * static_cast<uint32_t>(usedCount);
    buffer = nullptr;
}

void FatSegment::AttachFatSegmentBuffer(uint8_t* returned)
{
    TRACE_STREAM(fatScope, 1, "ResultDataFatSegment:AttachFatSegment ");
    if (buffer != nullptr)
    {
        PANIC("FatSegment::AttachFatSegmentBuffer");
        return;
    }
    if (returned != ownBuffer)
    {
        PANIC("FatSegment::AttachFatSegmentBuffer not my buffer");
        return;
    }
    buffer = returned;
}
