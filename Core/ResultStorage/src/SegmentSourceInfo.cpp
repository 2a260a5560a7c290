/*
 * Keeps, for one source in a segment, the range of consec numbers, the first and last FAT
 * positions and the places of its readers. MakeEntry() extends the range through the FAT and tells
 * the readers about the new entry. A position of -1 means that there is no entry yet. Readers have
 * to be removed before ResetSourceInfo().
 */
#include "SegmentSourceInfo.h"

#include "Assertion.h"
#include "FatSegmentWriteInterface.h"
#include "ReStoCalculate.h"
#include "TraceScope.h"

namespace
{
// Registered with the other scopes of the segment information so that the trace shell lists and
// switches it; the source information itself writes no lines.
TraceScope sourceInfoScope("ReStoSegmentSourceInfo");
}  // namespace

SegmentSourceInfo::SegmentSourceInfo(int32_t sourceId) : sourceId(sourceId) {}

SegmentSourceInfo::~SegmentSourceInfo() = default;

void SegmentSourceInfo::AddCu(int16_t segment, int32_t cuId, SegmentCuOperatorInterface* cuOperator)
{
    if (readers.contains(cuId))
    {
        PANIC("SegmentInfo::AddCu");
        return;
    }
    readers.emplace(cuId, std::make_unique<SegmentCuInfo>(segment, cuId, cuOperator));
}

void SegmentSourceInfo::RemoveCu(int32_t cuId)
{
    readers.erase(cuId);
}

void SegmentSourceInfo::ResetSourceInfo()
{
    firstNumber = 0;
    lastNumber = 0;
    firstPosition = -1;
    lastPosition = -1;
    if (!readers.empty())
        PANIC("SegmentInfo::ResetSourceInfo");
}

bool SegmentSourceInfo::MakeEntry(FatSegmentWriteInterface& fat, uint32_t first, uint32_t last, uint32_t length,
                                  int16_t& position)
{
    const bool made = firstPosition == -1 ? fat.FirstNewEntry(first, length, firstPosition)
                                          : fat.NextNewEntry(first, length, lastPosition);
    if (!made)
        return false;
    EntryMade(first, last);
    position = lastPosition;
    return true;
}

void SegmentSourceInfo::EntryMade(uint32_t first, uint32_t last)
{
    // Only the first entry sets firstNumber: after entries 5 to 7 and 8 to 9 the range is 5 to 9.
    if (lastPosition == -1)
    {
        lastPosition = firstPosition;
        firstNumber = first;
    }
    lastNumber = last;
    for (const auto& [cuId, reader] : readers)
        reader->NewEntry(lastPosition);
}

bool SegmentSourceInfo::ContainsConsec(uint32_t number) const
{
    // After a reset both ends are 0, so the range means nothing until there is data.
    return HasData() && ReStoDef::ConsecInRange(firstNumber, lastNumber, number);
}

SegmentCuInfo* SegmentSourceInfo::FindCu(int32_t cuId) const
{
    const auto found = readers.find(cuId);
    return found != readers.end() ? found->second.get() : nullptr;
}

bool SegmentSourceInfo::SetReadPositionByConsec(int32_t cuId, FatSegmentReadInterface* fat, uint32_t number)
{
    // 0 asks for the first entry and skips the range check.
    if (!HasData() || (number != 0 && !ContainsConsec(number)))
        return false;
    SegmentCuInfo* reader = FindCu(cuId);
    if (reader == nullptr)
    {
        PANIC("SegmentInfo::SetReadPositionByConsec");
        return false;
    }
    reader->SetReadPosition(fat, firstPosition, number);
    return true;
}

// Repeats the positioning in the given FAT, with the number that each reader has stored for
// itself.
void SegmentSourceInfo::RepositionReaders(FatSegmentReadInterface& fat)
{
    for (const auto& [cuId, reader] : readers)
        reader->SetReadPosition(&fat, firstPosition, reader->GetStoredNumber());
}
