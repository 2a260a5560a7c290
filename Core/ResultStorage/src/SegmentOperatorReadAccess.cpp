// The read side of the segment operator: readers of open result units, their read requests, their
// moves between segments and the FAT segments fetched back for them.
#include "SegmentOperator.h"

#include "Assertion.h"
#include "BracketsOperator.h"
#include "CluesInfo.h"
#include "DataCollection.h"
#include "FatSegment.h"
#include "ResultDataId.h"
#include "SegmentCuOperator.h"
#include "SegmentInfo.h"
#include "SegmentOperatorScopes.h"
#include "Trace.h"

SegmentCuOperator* SegmentOperator::FindReader(int32_t cuId) const
{
    const auto found = cuOperators.find(cuId);
    return found != cuOperators.end() ? found->second.get() : nullptr;
}

const SegmentCuOperator* SegmentOperator::FindCuOperator(int32_t cuId) const
{
    return FindReader(cuId);
}

// NO_SEGMENT is filtered out first, because FindSegmentInfo() answers an unknown number with a
// PANIC, while a reader without a segment is a normal state.
SegmentInfo* SegmentOperator::SegmentOf(const SegmentCuOperator& reader) const
{
    return reader.GetSegment() != NO_SEGMENT ? FindSegmentInfo(static_cast<uint16_t>(reader.GetSegment())) : nullptr;
}

// The source must be known and the cuId not yet open. The new reader starts in the front segment
// without a read position being set, just as READ_FROM_NOW does it.
void SegmentOperator::OpenSourceForReadAccess(int32_t controllerId, int32_t cuId, int32_t sourceId)
{
    const auto source = sources.find(sourceId);
    if (source == sources.end())
    {
        PANIC("SegmentOperator::OpenSourceForReadAccess source does not exit");
        return;
    }
    if (cuOperators.contains(cuId))
    {
        PANIC("SegmentOperator::OpenSourceForReadAccess cu does exit");
        return;
    }
    TRACE_STREAM(segmentOperatorScope, 1,
                 "SegmentOperator::OpenSourceForReadAccess"
                     << " '" << source->second->GetName() << "(" << sourceId << ")'"
                     << " Controller=" << controllerId << ", CuId=" << cuId);
    auto reader = std::make_unique<SegmentCuOperator>(controllerId, cuId, source->second->GetName(), sourceId, this);
    // Kept because the move into the map empties the local pointer.
    SegmentCuOperator* added = reader.get();
    cuOperators.emplace(cuId, std::move(reader));
    ring.front()->AddOpenCu(sourceId, cuId, added);
}

void SegmentOperator::CloseSourceReadAccess(int32_t cuId, int32_t sourceId)
{
    TRACE_STREAM(segmentOperatorScope, 1, "SegmentOperator::CloseSourceReadAccess CuId=" << cuId << ", Src=" << sourceId);
    const auto found = cuOperators.find(cuId);
    if (found == cuOperators.end())
        return;
    // The reader leaves the map but stays alive to the end of the function, since its segment was
    // given a pointer to it and lets go only in RemoveOpenCu().
    std::unique_ptr<SegmentCuOperator> reader = std::move(found->second);
    cuOperators.erase(found);
    if (SegmentInfo* segment = SegmentOf(*reader))
    {
        segment->RemoveOpenCu(sourceId, cuId);
        if (segment != ring.front().get())
            ReleaseUnusedFatSegment(*segment);
    }
    followUpCus.erase(cuId);
}

// The brackets translate id into a consec number, which is returned in number and then used as the
// position. If they find none, the reader stays where it is.
bool SegmentOperator::SetReadPosition(int32_t cuId, ResultDataId& id, uint32_t& number)
{
    TRACE_STREAM(segmentOperatorReadPosScope, 1,
                 "SegmentOperator::SetReadPosition"
                     << " socketId=" << cuId << " AnalysisId=" << id.AnaID << " RunId=" << id.RunID);
    const SegmentCuOperator* reader = FindReader(cuId);
    if (reader == nullptr)
    {
        PANIC("SegmentOperator::SetReadPosition");
        return false;
    }
    if (!brackets->FindStartConsec(reader->GetSourceId(), id, number))
        return false;
    return SetReadPosition(cuId, number);
}

// Moves the reader to the segment that holds value. The tests that return false come before the
// move, so a refused position leaves the reader where it was.
bool SegmentOperator::SetReadPosition(int32_t cuId, uint32_t value)
{
    SegmentCuOperator* reader = FindReader(cuId);
    if (reader == nullptr)
    {
        PANIC("SegmentOperator::SetReadPosition");
        return false;
    }
    const int32_t sourceId = reader->GetSourceId();
    // 0 counts as the oldest number. With 120 to 180 stored, 0 and READ_OLDEST become 120 and
    // READ_NEWEST becomes 180.
    if (value == 0 || value == READ_OLDEST || value == READ_NEWEST)
    {
        uint32_t newest = 0;
        uint32_t oldest = 0;
        if (!GetConsecRange(sourceId, newest, oldest))
            return false;
        value = value == READ_NEWEST ? newest : oldest;
    }
    SegmentInfo* from = SegmentOf(*reader);
    SegmentInfo* target = nullptr;
    if (value != READ_FROM_NOW)
    {
        target = FindSegmentOfConsec(sourceId, value);
        if (target == nullptr)
            return false;
    }
    // For READ_FROM_NOW target is null, so this only takes the reader out of its old segment; the
    // front one is joined below.
    ChangeReadCuInfoFromTo(*reader, from, target);
    if (value == READ_FROM_NOW)
        ring.front()->AddOpenCu(sourceId, cuId, reader);
    else
    {
        // The move has put the reader at the start of the source's data in this segment; now it
        // goes to the wanted number.
        if (!target->SetReadPositionByConsec(sourceId, cuId, value))
            PANIC("SegmentOperator::SetReadPosition 2");
        reader->SetStartConsec(value);
    }
    TRACE_STREAM(segmentOperatorReadPosScope, 1,
                 "SegmentOperator::SetReadPosition"
                     << " '" << reader->GetSourceName() << "(" << sourceId << ")'"
                     << " CuId=" << cuId << ", Consec=" << value << "; from "
                     << (from != nullptr ? from->GetNumber() : 0xFFFFu) << " to "
                     << static_cast<uint16_t>(reader->GetSegment()) << " segment");
    return true;
}

// The source's whole range is checked first, which saves the walk through the ring for a number
// outside it. Null also comes back when the range covers the number but no segment holds it.
SegmentInfo* SegmentOperator::FindSegmentOfConsec(int32_t sourceId, uint32_t number) const
{
    const auto source = sources.find(sourceId);
    if (source == sources.end() || !source->second->ContainsConsec(number))
        return nullptr;
    for (const auto& segment : ring)
    {
        if (segment->ContainsConsec(sourceId, number))
            return segment.get();
    }
    return nullptr;
}

void SegmentOperator::SetReadDataRequest(int32_t cuId)
{
    SegmentCuOperator* reader = FindReader(cuId);
    if (reader == nullptr)
        return;
    TRACE_STREAM(segmentOperatorScope, 2,
                 "SegmentOperator::SetReadDataRequest"
                     << " '" << reader->GetSourceName() << "(" << reader->GetSourceId() << ")'"
                     << " CuId=" << cuId);
    reader->SetDataRequested();
}

// Only notes the reader; the work is done by the next CollectRequests(). As a set, followUpCus
// holds a reader once, however often it is noted.
void SegmentOperator::FollowUpCuOperator(int32_t cuId, bool set)
{
    TRACE_STREAM(segmentOperatorScope, 4, "SegmentOperator::FollowUpCuOperator CuId=" << cuId << ", Set=" << (set ? 1 : 0));
    if (set)
        followUpCus.insert(cuId);
    else
        followUpCus.erase(cuId);
}

void SegmentOperator::HandleFollowUpCuOperator()
{
    while (!followUpCus.empty())
    {
        const int32_t cuId = *followUpCus.begin();
        // Removed before the reader is handled, so an id put back meanwhile survives and is taken
        // up in this same loop.
        followUpCus.erase(followUpCus.begin());
        SegmentCuOperator* reader = FindReader(cuId);
        if (reader == nullptr)
            continue;
        TRACE_STREAM(segmentOperatorScope, 4, "SegmentOperator::HandleFollowUpCuOperator CuId=" << cuId);
        if (std::unique_ptr<DataCollection> request = StartReadRequest(*reader))
            Queue(std::move(request));
    }
}

// Returns a read request for the reader's next entry, or null. When the segment has nothing to
// give, a reader in the front segment stays there to wait for new entries, and a reader in an
// older one is moved on without a request.
std::unique_ptr<DataCollection> SegmentOperator::StartReadRequest(SegmentCuOperator& reader)
{
    SegmentInfo* segment = SegmentOf(reader);
    if (segment == nullptr)
        return nullptr;
    int16_t position = -1;
    uint32_t length = 0;
    if (segment->ReadSourceEntry(reader.GetSourceId(), reader.GetCuId(), position, length))
    {
        // The count travels with the request as its tag, so that
        // PrepareForReadFromDataCollection() can tell this read from an earlier one of the same
        // reader.
        const uint16_t count = reader.SetRequestStarted();
        std::unique_ptr<DataCollection> collection = GetFreeDataCollection();
        collection->InitBeforeReadFromRingBuffer(static_cast<uint32_t>(reader.GetSourceId()), length, reader.GetCuId());
        collection->SetReadDataRequest(static_cast<int16_t>(segment->GetNumber()), position, static_cast<int16_t>(count));
        return collection;
    }
    if (segment == ring.front().get())
        return nullptr;
    SegmentInfo* next = FindNextUsefullSegmentInfo(segment->GetNumber(), reader.GetSourceId());
    // With no later data the reader goes to the front segment, where new entries are made.
    ChangeReadCuInfoFromTo(reader, segment, next != nullptr ? next : ring.front().get());
    return nullptr;
}

// Accepts a finished read only if the reader is still open and its request count is unchanged. A
// reply tagged 7 for a reader now at 8 is refused, and the caller then puts the collection into
// the free list.
bool SegmentOperator::PrepareForReadFromDataCollection(uint16_t count, DataCollection& collection)
{
    const int32_t cuId = collection.GetCuId();
    TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::PrepareForReadFromDataCollection CuId=" << cuId);
    SegmentCuOperator* reader = FindReader(cuId);
    if (reader == nullptr)
    {
        TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::PrepareForReadFromDataCollection not found CuId=" << cuId);
        return false;
    }
    if (reader->GetReadRequestCount() != count)
    {
        TRACE_STREAM(segmentOperatorScope, 2,
                     "SegmentOperator::PrepareForReadFromDataCollection"
                         << " CuId=" << cuId << " (" << reader->GetReadRequestCount() << "!=" << count << ")");
        return false;
    }
    collection.InitializeForRead(reader->GetStartConsec());
    reader->RequestFinished(false);
    return true;
}

// The reader may have been closed while the request was under way, so a missing one is no error.
void SegmentOperator::CancelledReadRequest(const DataCollection& collection)
{
    if (SegmentCuOperator* reader = FindReader(collection.GetCuId()))
        reader->RequestFinished(true);
}

// Either end may be null: from for a reader that has no segment yet, to for one that shall wait
// without one. The old place goes before the new one is made, so a move within one segment does
// not add the same cuId twice.
void SegmentOperator::ChangeReadCuInfoFromTo(SegmentCuOperator& reader, SegmentInfo* from, SegmentInfo* to)
{
    TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::ChangeReadCuInfoFromTo CuId=" << reader.GetCuId());
    const int32_t sourceId = reader.GetSourceId();
    if (from != nullptr)
    {
        from->RemoveOpenCu(sourceId, reader.GetCuId());
        // The front segment keeps its FAT even without readers, because new entries are written
        // into it.
        if (from != ring.front().get())
            ReleaseUnusedFatSegment(*from);
    }
    if (to == nullptr)
        return;
    to->AddOpenCu(sourceId, reader.GetCuId(), &reader);
    // 0 places the reader at the first entry. A segment without data of the source has no position
    // to give and would answer false, so it is left out.
    if (to->HasSourceData(sourceId) && !to->SetReadPositionByConsec(sourceId, reader.GetCuId(), 0))
        PANIC("SegmentOperator::ChangeReadCuInfoFromTo");
    // An older segment may have given up its FAT, which then has to be read back for this reader.
    if (!to->HasFatSegment())
        FollowUpFatSegment(to->GetNumber());
}

void SegmentOperator::FollowUpFatSegment(uint16_t segment)
{
    TRACE_STREAM(segmentOperatorScope, 4, "SegmentOperator::FollowUpFatSegment FatNumber=" << segment);
    wantedFatSegments.insert(segment);
}

void SegmentOperator::HandleFollowUpFatSegment()
{
    while (!wantedFatSegments.empty())
    {
        const uint16_t segment = *wantedFatSegments.begin();
        wantedFatSegments.erase(wantedFatSegments.begin());
        // One read per segment is enough, because its FAT serves readers that arrive later as
        // well.
        if (fatReadsInProgress.contains(segment))
            continue;
        TRACE_STREAM(segmentOperatorScope, 4, "SegmentOperator::HandleFollowUpFatSegment " << segment);
        std::unique_ptr<FatSegment> fat = GetFreeFatSegment();
        fat->MarkAllEntriesUsed();
        fat->SetReadFatRequest(static_cast<int16_t>(segment));
        Queue(std::move(fat));
        fatReadsInProgress.insert(segment);
    }
}

void SegmentOperator::RequestedFatSegementIsBack(std::unique_ptr<FatSegment> fat)
{
    const auto segment = static_cast<uint16_t>(fat->GetSegment());
    TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::RequestedFatSegementIsBack FatNum=" << segment);
    // ReuseOldestSegment() removes the mark when the segment is given up, so a FAT arriving
    // without one describes data that is gone.
    if (!fatReadsInProgress.contains(segment))
    {
        ReturnFatSegment(std::move(fat));
        return;
    }
    if (SegmentInfo* info = FindSegmentInfo(segment))
        info->AttachFatSegment(std::move(fat), false);
    wantedFatSegments.erase(segment);
    fatReadsInProgress.erase(segment);
}

// Walks from the oldest segment to the front and returns the first one after start with data of
// the source. In a ring of 0, 4, 3, 2, 1 from front to back, with start 2 and data in 2 and 4, it
// passes 1, 2 and 3 and returns 4.
SegmentInfo* SegmentOperator::FindNextUsefullSegmentInfo(uint16_t start, int32_t sourceId) const
{
    TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::FindNextUsefullSegmentInfo Src=" << sourceId << ", StartSeg=" << start);
    bool passed = false;
    for (auto segment = ring.rbegin(); segment != ring.rend(); ++segment)
    {
        // Tested before start is recognised, so start itself is not returned.
        if (passed && (*segment)->HasSourceData(sourceId))
            return segment->get();
        if ((*segment)->GetNumber() == start)
            passed = true;
    }
    return nullptr;
}

SegmentInfo* SegmentOperator::FindSegmentInfo(uint16_t number) const
{
    for (const auto& segment : ring)
    {
        if (segment->GetNumber() == number)
            return segment.get();
    }
    PANIC("SegmentOperator::FindSegmentInfo");
    return nullptr;
}

// Goes by the segment numbers the readers hold, so ReuseOldestSegment() asks only after
// DetachReadersAtEnd() has taken out those that are finished.
bool SegmentOperator::SomeoneReadingFromThisSegment(uint16_t number) const
{
    bool read = false;
    for (const auto& [cuId, reader] : cuOperators)
    {
        if (reader->GetSegment() == static_cast<int16_t>(number))
        {
            read = true;
            break;
        }
    }
    TRACE_STREAM(segmentOperatorScope, 2,
                 "SegmentOperator::SomeoneReadingFromThisSegment(" << number << ") read=" << (read ? 1 : 0));
    return read;
}

// Has to run while the full segment is still in front. The readers taken out have no segment until
// AttachWaitingReaders() puts them in the new front one.
void SegmentOperator::DetachReadersAtEnd()
{
    SegmentInfo& current = *ring.front();
    for (const auto& [cuId, reader] : cuOperators)
    {
        if (reader->GetSegment() == static_cast<int16_t>(current.GetNumber()) &&
            current.CuAtSegmentEnd(reader->GetSourceId(), cuId))
            ChangeReadCuInfoFromTo(*reader, &current, nullptr);
    }
}

// Also picks up readers whose source had data only in the discarded segment. Has to run after the
// new front segment has its FAT, or ChangeReadCuInfoFromTo() would ask for that FAT to be read
// from the ring buffer.
void SegmentOperator::AttachWaitingReaders()
{
    for (const auto& [cuId, reader] : cuOperators)
    {
        if (reader->GetSegment() == NO_SEGMENT)
            ChangeReadCuInfoFromTo(*reader, nullptr, ring.front().get());
    }
}
