/*
 * Keeps a ring of numbered segments that result data is written to and read back from, and turns
 * both into requests for ring buffer access. The front of the ring is the segment being written,
 * the back is the oldest. Data handed over gets an entry in the front segment; when that is full,
 * the back segment is emptied and moved to the front. Requests wait in pendingRequests until
 * CollectRequests() gives them out as raw pointers, and they come back through
 * HandOverFinishedRingBufferAccess(), which takes ownership again. Sources, segments and brackets
 * have to hold the same source ids.
 */
#include "SegmentOperator.h"

#include "Assertion.h"
#include "BracketsOperator.h"
#include "CluesInfo.h"
#include "DataCollection.h"
#include "FatSegment.h"
#include "ListSignal.h"
#include "OSUtilProcessInfo.h"
#include "ReStoRecordBase.h"
#include "ResultDataId.h"
#include "SegmentCuOperator.h"
#include "SegmentInfo.h"
#include "SegmentOperatorScopes.h"
#include "Trace.h"

// Defined outside the anonymous namespace because the read side links to them through
// SegmentOperatorScopes.h.
TraceScope segmentOperatorScope("ReStoSegmentOperator");
TraceScope segmentOperatorReuseScope("ReStoSegmentOperatorReuse");
TraceScope segmentOperatorReadPosScope("ReStoSegmentOperatorSetReadPos");

namespace
{
// Only a starting stock: GetFreeFatSegment() makes another FAT when the free list is empty.
constexpr uint32_t FAT_SEGMENTS_AT_START = 3;

// Whether the reuse scope's extra listings are switched on for the calling block.
bool reuseListingsWanted()
{
    return (segmentOperatorReuseScope.getBlockMask(OSUtil::GetCurrentBlock()) & TraceScope::BLOCK) != 0;
}
}  // namespace

SegmentOperator::SegmentOperator(uint16_t numberOfSegments, uint16_t entriesPerFat, uint16_t dataCollectionSize,
                                 int32_t numberOfBrackets)
    : numberOfSegments(numberOfSegments), entriesPerFat(entriesPerFat), dataCollectionSize(dataCollectionSize)
{
    // The FAT takes its entry count as int16_t, so a value above 32767 turns negative in the cast
    // and is refused here; 40000 would become -25536.
    if (static_cast<int16_t>(entriesPerFat) <= 0 || numberOfSegments == 0 || dataCollectionSize == 0)
    {
        PANIC("SegmentOperator:Constructor");
        return;
    }
    if (numberOfBrackets < 10)
        PANIC("SegmentOperator:Constructor numberOfBracketsInfo");
    brackets = std::make_unique<BracketsOperator>(numberOfBrackets);
    for (uint32_t count = 0; count < FAT_SEGMENTS_AT_START; ++count)
        ReturnFatSegment(std::make_unique<FatSegment>(static_cast<int16_t>(entriesPerFat)));
    if (numberOfSegments < 5)
        PANIC("SegmentOperator: Constructor");
    // push_front() leaves the highest number in front: five segments stand as 4, 3, 2, 1, 0 from
    // front to back.
    for (uint16_t number = 0; number < numberOfSegments; ++number)
        ring.push_front(std::make_unique<SegmentInfo>(number));
    // Takes segment 0 from the back to the front and gives it a FAT, so that the first entry has
    // somewhere to go. The ring is then 0, 4, 3, 2, 1 and segment 1 is the next to be reused.
    // Nothing has been written yet, so no FAT write is asked for.
    uint16_t reused = 0;
    (void)ReuseOldestSegment(reused, true);
}

// The ring is emptied in the body because members are destroyed only afterwards, so the readers in
// cuOperators are still alive at that point.
SegmentOperator::~SegmentOperator()
{
    // The readers' places tell their read states as they go.
    ring.clear();
}

// The id is entered in the source table, in each segment of the ring and in the brackets.
// HandOverWrittenDataCollection() relies on this: once a segment has accepted an entry, it looks
// the source up with sources.at(), which throws for an id that is not there.
void SegmentOperator::AddNewSource(const std::string& name, int32_t sourceId)
{
    TRACE_STREAM(segmentOperatorScope, 1, "ReStoSegmentOperator::AddNewSource '" << name << "(" << sourceId << ")'");
    if (sources.contains(sourceId))
    {
        PANIC("SegmentOperator::AddNewSource source exit");
        return;
    }
    sources.emplace(sourceId, std::make_unique<CluesInfo>(name, sourceId));
    for (const auto& segment : ring)
        segment->AddNewSource(sourceId);
    brackets->AddNewSource(name, sourceId);
}

// An id missing from the source table is no error; the segments and the brackets are still told to
// drop it.
void SegmentOperator::RemoveSource(int32_t sourceId)
{
    if (const auto found = sources.find(sourceId); found != sources.end())
    {
        TRACE_STREAM(segmentOperatorScope, 1,
                     "ReStoSegmentOperator::RemoveSource '" << found->second->GetName() << "(" << sourceId << ")'");
        sources.erase(found);
    }
    for (const auto& segment : ring)
        segment->RemoveSource(sourceId);
    brackets->RemoveSource(sourceId);
}

std::unique_ptr<DataCollection> SegmentOperator::GetFreeDataCollection()
{
    if (freeDataCollections.empty())
        return std::make_unique<DataCollection>(dataCollectionSize);
    std::unique_ptr<DataCollection> collection = std::move(freeDataCollections.front());
    freeDataCollections.pop_front();
    return collection;
}

// Takes the collection out of the caller's pointer, which is null afterwards. A null pointer is
// ignored.
void SegmentOperator::ReturnDataCollection(std::unique_ptr<DataCollection>& collection)
{
    if (collection != nullptr)
        freeDataCollections.push_back(std::move(collection));
}

std::unique_ptr<FatSegment> SegmentOperator::GetFreeFatSegment()
{
    if (freeFatSegments.empty())
        return std::make_unique<FatSegment>(static_cast<int16_t>(entriesPerFat));
    std::unique_ptr<FatSegment> fat = std::move(freeFatSegments.front());
    freeFatSegments.pop_front();
    return fat;
}

// Cleared on the way in rather than on the way out, so GetFreeFatSegment() can hand out the FATs
// of the free list as they are.
void SegmentOperator::ReturnFatSegment(std::unique_ptr<FatSegment> fat)
{
    fat->Clear();
    freeFatSegments.push_back(std::move(fat));
}

void SegmentOperator::Queue(std::unique_ptr<ReStoRecordBase> request)
{
    pendingRequests.push_back(std::move(request));
}

// Tries the front segment and, if that has no room, reuses the oldest one and tries once more.
// Returns the number of the segment reused on the way, or NO_SEGMENT, also when the collection was
// dropped. The caller's pointer is null afterwards in either case: the collection is then in the
// request queue or in the free list.
int16_t SegmentOperator::HandOverWrittenDataCollection(std::unique_ptr<DataCollection>& collection,
                                                       const ResultDataId& id)
{
    const auto sourceId = static_cast<int32_t>(collection->GetSourceId());
    const uint32_t first = collection->GetFirstConsecNumber();
    const uint32_t last = collection->GetLastConsecNumber();
    int16_t reused = NO_SEGMENT;
    for (;;)
    {
        SegmentInfo& current = *ring.front();
        int16_t position = -1;
        if (current.MakeEntry(sourceId, first, last, collection->GetUsedLength(), position))
        {
            const auto segment = static_cast<int16_t>(current.GetNumber());
            // Update() takes the last number before the first; AdjustOldestCluesInfos() passes
            // them in the same order.
            sources.at(sourceId)->Update(CluesInfo::WRITTEN, segment, last, first);
            collection->SetWriteDataRequest(segment, position);
            (void)brackets->SetBracketsInformation(segment, sourceId, first, id);
            Queue(std::move(collection));
            return reused;
        }
        if (!sources.contains(sourceId) || reused != NO_SEGMENT)
        {
            // An unknown source (already reported by the segment) or a collection that does not fit
            // an empty segment: it is not stored.
            if (sources.contains(sourceId))
                PANIC("SegmentOperator::HandOverWrittenDataCollection");
            ReturnDataCollection(collection);
            return reused;
        }
        TRACE_STREAM(segmentOperatorReuseScope, 1, "SegmentOperator:: Full Segment=" << current.GetNumber());
        uint16_t reusedNumber = 0;
        // Queues the FAT of the full segment ahead of the data that goes into the new one.
        Queue(ReuseOldestSegment(reusedNumber, false));
        // Marks that one segment has been given up, which stops a further pass from giving up
        // another. A collection too big for an empty segment would otherwise empty the whole ring.
        reused = static_cast<int16_t>(reusedNumber);
        if (reuseListingsWanted())
            TraceCluesInfos();
    }
}

void SegmentOperator::TraceCluesInfos() const
{
    for (const auto& [sourceId, clues] : sources)
        TRACE_STREAM(segmentOperatorReuseScope, 2,
                     "SegmentOperator: CluesInfos '"
                         << clues->GetName() << "(" << sourceId << ")'"
                         << " oldest Segment=" << clues->GetOldestSegment() << " newest Segment="
                         << clues->GetNewestSegment() << " oldest Consec=" << clues->GetOldest()
                         << " newest Consec=" << clues->GetNewest());
}

// Turns the back segment into the new front one and returns the request that writes the FAT of the
// segment just filled, or null if withoutFatWrite is set. The order counts: readers leave the
// oldest segment before its FAT is released, the full segment is dealt with while it is still in
// front, and waiting readers are attached after the move.
std::unique_ptr<FatSegment> SegmentOperator::ReuseOldestSegment(uint16_t& reused, bool withoutFatWrite)
{
    TRACE_STREAM(segmentOperatorReuseScope, 4, "SegmentOperator::ReuseOldestSegment");
    reused = DiscardOldestSegment();
    ReleaseUnusedFatSegment(*ring.back());
    // Readers that have finished the full segment leave it first, so they do not count as readers
    // below and force a copy of the FAT.
    DetachReadersAtEnd();
    std::unique_ptr<FatSegment> fatWrite;
    if (!withoutFatWrite)
    {
        SegmentInfo& full = *ring.front();
        // The write request carries its FAT away. While someone still reads from the segment, a
        // copy is written and the original stays; otherwise the FAT itself goes.
        if (SomeoneReadingFromThisSegment(full.GetNumber()))
        {
            fatWrite = GetFreeFatSegment();
            full.CloneAttachedFatSegment(*fatWrite);
        }
        else
            fatWrite = full.DetachFatSegment();
        fatWrite->SetWriteFatRequest(static_cast<int16_t>(full.GetNumber()));
    }
    // splice() relinks the list node without moving the SegmentInfo, so pointers to segments stay
    // valid.
    ring.splice(ring.begin(), ring, std::prev(ring.end()));
    AttachFATSegmentToFirstSegmentInfo();
    AttachWaitingReaders();
    // A FAT read that is wanted or under way for this number belongs to the old content. With the
    // marks gone, RequestedFatSegementIsBack() puts a late reply into the free list instead of
    // attaching it.
    wantedFatSegments.erase(reused);
    fatReadsInProgress.erase(reused);
    brackets->DiscardBracketsOfSegment(static_cast<int16_t>(reused));
    return fatWrite;
}

// Prepares the back segment for reuse but leaves it in its place in the ring. Sources with data in
// it get a new oldest number, and their readers are moved to the next segment holding data of that
// source.
uint16_t SegmentOperator::DiscardOldestSegment()
{
    SegmentInfo& oldest = *ring.back();
    const uint16_t number = oldest.GetNumber();
    TRACE_STREAM(segmentOperatorReuseScope, 4, "SegmentOperator::DiscardOldestSegment LastSegment=" << number);
    if (reuseListingsWanted())
    {
        TRACE_STREAM(segmentOperatorReuseScope, 1, "SegmentOperator::Reuse LastSegment=" << number);
        oldest.SegmentSourceInfosTraceOut(number);
    }
    for (const auto& [sourceId, clues] : sources)
    {
        if (!oldest.HasSourceData(sourceId))
            continue;
        SegmentInfo* next = FindNextUsefullSegmentInfo(number, sourceId);
        AdjustOldestCluesInfos(*clues, next);
        DiscardReadCuInfosBeforeReuse(clues->GetName(), sourceId, oldest, next);
    }
    return number;
}

// The new oldest number comes from the next segment with data of the source; with no such segment
// the source has no data any more. If the dropped segment held 100 to 149 and the next one holds
// 150 to 180, 150 is handed on as the oldest number.
void SegmentOperator::AdjustOldestCluesInfos(CluesInfo& clues, const SegmentInfo* next)
{
    if (next == nullptr)
    {
        clues.Update(CluesInfo::NO_DATA, NO_SEGMENT, 0, 0);
        return;
    }
    int16_t firstPosition = -1;
    uint32_t first = 0;
    uint32_t last = 0;
    if (!next->GetSourceRange(clues.GetSourceId(), firstPosition, first, last))
    {
        PANIC("SegmentOperator::AdjustOldestCluesInfos");
        return;
    }
    clues.Update(CluesInfo::OLDEST_MOVED, static_cast<int16_t>(next->GetNumber()), last, first);
}

void SegmentOperator::DiscardReadCuInfosBeforeReuse(const std::string& name, int32_t sourceId, SegmentInfo& oldest,
                                                    SegmentInfo* next)
{
    // With no next segment, 0xFFFF is cast to -1; the traces cast it back and print 65535.
    const auto newSegment = static_cast<int16_t>(next != nullptr ? next->GetNumber() : 0xFFFFu);
    for (const auto& [cuId, reader] : cuOperators)
    {
        if (reader->GetSourceId() != sourceId || reader->GetSegment() != static_cast<int16_t>(oldest.GetNumber()))
            continue;
        TRACE_STREAM(segmentOperatorScope, 4,
                     "SegmentOperator::DiscardReadCuInfosBeforeReuse '"
                         << name << "(" << sourceId << ")'"
                         << " CuId=" << cuId << " Change Segment " << oldest.GetNumber() << "=>"
                         << static_cast<uint16_t>(newSegment));
        // Nothing is lost when no read is under way and nothing is left to read in the dropped segment.
        bool lost = true;
        // Without the FAT there is no way to look for a remaining entry, so the data then counts
        // as lost, as it does when a read has already started.
        if (!reader->IsRequestStarted() && oldest.HasFatSegment())
        {
            int16_t position = -1;
            uint32_t length = 0;
            lost = oldest.ReadSourceEntry(sourceId, cuId, position, length);
        }
        if (lost)
        {
            TRACE_STREAM(segmentOperatorScope, 1,
                         "SegmentOperator:: LOST DATA '"
                             << name << "(" << sourceId << ")'"
                             << " ControllerId=" << reader->GetControllerId() << ", CuId=" << cuId
                             << ", Change Segment " << oldest.GetNumber() << "=>" << static_cast<uint16_t>(newSegment));
            reader->ReportLostData(newSegment);
        }
        // Moved last, since the look for a remaining entry needs the reader's place in the old
        // segment. With next null the reader is left without a segment until
        // AttachWaitingReaders() puts it in the new front one.
        ChangeReadCuInfoFromTo(*reader, &oldest, next);
    }
}

void SegmentOperator::AttachFATSegmentToFirstSegmentInfo()
{
    if (ring.empty())
    {
        PANIC("SegmentOperator::AttachFATSegmentToFirstSegmentInfo");
        return;
    }
    ring.front()->AttachFatSegment(GetFreeFatSegment(), true);
}

// Meant for segments that are no longer written. The front one needs its FAT for new entries even
// with no reader, so callers leave it out.
void SegmentOperator::ReleaseUnusedFatSegment(SegmentInfo& segment)
{
    if (segment.HasFatSegment() && !segment.AnyCuOpen())
        ReturnFatSegment(segment.DetachFatSegment());
}

// Takes over the request and nulls the caller's pointer. Only a finished read that its reader
// still accepts comes back as a collection; written or cancelled data and FAT segments are dealt
// with here and give null.
std::unique_ptr<DataCollection> SegmentOperator::HandOverFinishedRingBufferAccess(ReStoRecordBase*& request)
{
    std::unique_ptr<ReStoRecordBase> owned(request);
    request = nullptr;
    if (owned == nullptr)
        return nullptr;
    if (owned->GetArea() == ReStoRecordBase::AREA_DATA)
    {
        TRACE_STREAM(segmentOperatorScope, 2,
                     "SegmentOperator::HandOverFinishedRingBufferAccess DATA (SegNum="
                         << owned->GetSegment() << ", Pos=" << owned->GetEntry() << ")");
        std::unique_ptr<DataCollection> collection(static_cast<DataCollection*>(owned.release()));
        // For a read, the tag is the reader's request count, which StartReadRequest() passed as a
        // signed value; the cast gives back the same 16 bits.
        ProcessedDataCollection(collection->GetAccess(), static_cast<uint16_t>(collection->GetRequestTag()),
                                collection);
        return collection;
    }
    if (owned->GetArea() == ReStoRecordBase::AREA_FAT)
    {
        TRACE_STREAM(segmentOperatorScope, 2,
                     "SegmentOperator::HandOverFinishedRingBufferAccess FAT (Num= " << owned->GetSegment() << ")");
        // Fetched before release() empties owned, because the order in which call arguments are
        // evaluated is not fixed.
        const int32_t access = owned->GetAccess();
        ProcessedFatSegment(access, std::unique_ptr<FatSegment>(static_cast<FatSegment*>(owned.release())));
        return nullptr;
    }
    PANIC("SegmentOperator::HandOverFinishedRingBufferAccess");
    return nullptr;
}

// Leaves the collection with the caller only when a read is accepted. The other ways end in the
// free list and null the pointer.
void SegmentOperator::ProcessedDataCollection(int32_t access, uint16_t count, std::unique_ptr<DataCollection>& collection)
{
    switch (access)
    {
    case ReStoRecordBase::READ_DONE:
        TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::ProcessedDataCollection READ DONE");
        if (PrepareForReadFromDataCollection(count, *collection))
            return;
        CancelledReadRequest(*collection);
        break;
    case ReStoRecordBase::READ_CANCELLED:
        TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::ProcessedDataCollection READ CANCELED");
        CancelledReadRequest(*collection);
        break;
    case ReStoRecordBase::WRITE_DONE:
        TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::ProcessedDataCollection WRITE DONE");
        break;
    case ReStoRecordBase::WRITE_CANCELLED:
        TRACE_STREAM(segmentOperatorScope, 2, "SegmentOperator::ProcessedDataCollection WRITE CANCELED");
        break;
    default:
        PANIC("SegmentOperator::ProcessedDataCollection 1");
        break;
    }
    ReturnDataCollection(collection);
}

// A FAT that was written, or whose request was cancelled, has done its work and goes to the free
// list. Only a finished read brings one that a segment may be waiting for.
void SegmentOperator::ProcessedFatSegment(int32_t access, std::unique_ptr<FatSegment> fat)
{
    switch (access)
    {
    case ReStoRecordBase::READ_DONE:
        RequestedFatSegementIsBack(std::move(fat));
        return;
    case ReStoRecordBase::WRITE_DONE:
    case ReStoRecordBase::READ_CANCELLED:
    case ReStoRecordBase::WRITE_CANCELLED:
        break;
    case ReStoRecordBase::READ_REQUESTED:
    case ReStoRecordBase::WRITE_REQUESTED:
    case ReStoRecordBase::ACCESS_NONE:
        PANIC("SegmentOperator::ProcessedFatSegment 1");
        break;
    default:
        PANIC("SegmentOperator::ProcessedFatSegment");
        break;
    }
    ReturnFatSegment(std::move(fat));
}

// Readers are handled before FAT segments, because starting a read can move a reader into a
// segment without a FAT, and that FAT is then requested in the same call. Ownership passes to the
// list. Entries are put in front, so requests queued as A, B, C stand as C, B, A.
void SegmentOperator::CollectRequests(std::list<ReStoRecordBase*>& requests)
{
    HandleFollowUpCuOperator();
    HandleFollowUpFatSegment();
    while (!pendingRequests.empty())
    {
        requests.push_front(pendingRequests.front().release());
        pendingRequests.pop_front();
    }
}

// Both numbers are 0 when the source is unknown.
bool SegmentOperator::GetConsecRange(int32_t sourceId, uint32_t& newest, uint32_t& oldest) const
{
    newest = 0;
    oldest = 0;
    const auto found = sources.find(sourceId);
    return found != sources.end() && found->second->GetConsecRange(newest, oldest);
}

void SegmentOperator::StartBrackets(const ResultDataId& id)
{
    brackets->SetBracketsInformation(id);
}

bool SegmentOperator::FindStartConsec(int32_t sourceId, ResultDataId& id, uint32_t& number)
{
    return brackets->FindStartConsec(sourceId, id, number);
}

void SegmentOperator::ListBrackets(ListSignal& list) const
{
    brackets->ListBrackets(list);
}

void SegmentOperator::ListRuns(ListSignal& list) const
{
    brackets->ListRuns(list);
}

// Sources without a range get no line. A source S holding 120 to 180 gives "DABUF:CONUM
// S,120,180".
void SegmentOperator::ListConsecNumbers(ListSignal& list) const
{
    list.addLine("DABUF:CONUM");
    for (const auto& [sourceId, clues] : sources)
    {
        uint32_t newest = 0;
        uint32_t oldest = 0;
        if (clues->GetConsecRange(newest, oldest))
            list.addLine("DABUF:CONUM " + clues->GetName() + "," + std::to_string(oldest) + "," +
                         std::to_string(newest));
    }
}

uint16_t SegmentOperator::GetCurrentSegment() const
{
    return ring.front()->GetNumber();
}
