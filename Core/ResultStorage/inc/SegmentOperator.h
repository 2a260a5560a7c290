#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "SegmentOperatorInterface.h"

class BracketsOperator;
class CluesInfo;
class DataCollection;
class FatSegment;
class ListSignal;
class ReStoRecordBase;
class ResultDataId;
class SegmentCuOperator;
class SegmentInfo;

// The bookkeeping of the result ring buffer. Writing: each written data collection goes into the
// current segment and its FAT; a full segment makes the oldest one current again, after its readers
// were moved on (and told when they lost unread data). Reading: every open result unit has a read state
// and a place in one segment; the operator starts one read request at a time per reader, fetches FATs
// of older segments back, discards reads that became stale and repositions readers by number or by run.
// Storage requests queue up until the result data process collects them. It owns the segment
// informations, the readers, the brackets and the pools of data collections and FAT segments.
//
// Used only on the thread of the result data process.
class SegmentOperator : public SegmentOperatorInterface
{
public:
    // Special read positions: no consecutive number reaches them.
    static constexpr uint32_t READ_OLDEST = 3000000001u;
    static constexpr uint32_t READ_NEWEST = 3000000002u;
    static constexpr uint32_t READ_FROM_NOW = 3000000003u;
    static constexpr int16_t NO_SEGMENT = -1;

    SegmentOperator(uint16_t numberOfSegments, uint16_t entriesPerFat, uint16_t dataCollectionSize,
                    int32_t numberOfBrackets);
    ~SegmentOperator() override;
    SegmentOperator(const SegmentOperator&) = delete;
    SegmentOperator& operator=(const SegmentOperator&) = delete;

    void AddNewSource(const std::string& name, int32_t sourceId);
    void RemoveSource(int32_t sourceId);
    std::unique_ptr<DataCollection> GetFreeDataCollection();
    // Null does nothing; the collection goes back into the pool.
    void ReturnDataCollection(std::unique_ptr<DataCollection>& collection);
    // Stores the collection (taken over) in the current segment; the number of the segment reused for
    // it, or -1.
    int16_t HandOverWrittenDataCollection(std::unique_ptr<DataCollection>& collection, const ResultDataId& id);
    // A request the storage has finished comes back, and its object with it (the pointer is taken);
    // a completed read for a reader that is to be delivered, else null.
    std::unique_ptr<DataCollection> HandOverFinishedRingBufferAccess(ReStoRecordBase*& request);
    // Starts the reads that are due, then moves the queued requests into requests, each at the front:
    // taken from the back they go out in the order they were queued. Each request's object belongs to
    // the request until it comes back through HandOverFinishedRingBufferAccess.
    void CollectRequests(std::list<ReStoRecordBase*>& requests);
    // False, both 0, for an unknown source or one without data.
    bool GetConsecRange(int32_t sourceId, uint32_t& newest, uint32_t& oldest) const;
    void StartBrackets(const ResultDataId& id);
    bool FindStartConsec(int32_t sourceId, ResultDataId& id, uint32_t& number);
    void ListBrackets(ListSignal& list) const;
    void ListConsecNumbers(ListSignal& list) const;
    void ListRuns(ListSignal& list) const;

    // Read access of an open result unit.
    void OpenSourceForReadAccess(int32_t controllerId, int32_t cuId, int32_t sourceId);
    void CloseSourceReadAccess(int32_t cuId, int32_t sourceId);
    // By run or analysis: the id is completed from the bracket found, and number is its start.
    bool SetReadPosition(int32_t cuId, ResultDataId& id, uint32_t& number);
    // By consecutive number or a special position.
    bool SetReadPosition(int32_t cuId, uint32_t value);
    void SetReadDataRequest(int32_t cuId);
    void FollowUpCuOperator(int32_t cuId, bool set) override;

    // The state of a reader, for checks; null when the unit is not open.
    const SegmentCuOperator* FindCuOperator(int32_t cuId) const;
    // The number of the current segment.
    uint16_t GetCurrentSegment() const;
    // Pooled objects, for checks of the pools.
    size_t FreeFatSegments() const { return freeFatSegments.size(); }
    size_t FreeDataCollections() const { return freeDataCollections.size(); }

private:
    // Write side.
    std::unique_ptr<FatSegment> ReuseOldestSegment(uint16_t& reused, bool withoutFatWrite);
    uint16_t DiscardOldestSegment();
    void AdjustOldestCluesInfos(CluesInfo& clues, const SegmentInfo* next);
    void DiscardReadCuInfosBeforeReuse(const std::string& name, int32_t sourceId, SegmentInfo& oldest,
                                       SegmentInfo* next);
    void AttachFATSegmentToFirstSegmentInfo();
    void ReleaseUnusedFatSegment(SegmentInfo& segment);
    void TraceCluesInfos() const;
    std::unique_ptr<FatSegment> GetFreeFatSegment();
    void ReturnFatSegment(std::unique_ptr<FatSegment> fat);
    void ProcessedDataCollection(int32_t access, uint16_t count, std::unique_ptr<DataCollection>& collection);
    void ProcessedFatSegment(int32_t access, std::unique_ptr<FatSegment> fat);
    // Queues a request; the operator keeps its object until the request is collected.
    void Queue(std::unique_ptr<ReStoRecordBase> request);

    // Read side.
    void HandleFollowUpCuOperator();
    void HandleFollowUpFatSegment();
    void FollowUpFatSegment(uint16_t segment);
    std::unique_ptr<DataCollection> StartReadRequest(SegmentCuOperator& reader);
    bool PrepareForReadFromDataCollection(uint16_t count, DataCollection& collection);
    void CancelledReadRequest(const DataCollection& collection);
    void RequestedFatSegementIsBack(std::unique_ptr<FatSegment> fat);
    void ChangeReadCuInfoFromTo(SegmentCuOperator& reader, SegmentInfo* from, SegmentInfo* to);
    SegmentInfo* FindNextUsefullSegmentInfo(uint16_t start, int32_t sourceId) const;
    SegmentInfo* FindSegmentInfo(uint16_t number) const;
    SegmentInfo* FindSegmentOfConsec(int32_t sourceId, uint32_t number) const;
    // The segment a reader is in, or null.
    SegmentInfo* SegmentOf(const SegmentCuOperator& reader) const;
    bool SomeoneReadingFromThisSegment(uint16_t number) const;
    void DetachReadersAtEnd();
    void AttachWaitingReaders();
    SegmentCuOperator* FindReader(int32_t cuId) const;

    std::list<std::unique_ptr<FatSegment>> freeFatSegments;
    std::list<std::unique_ptr<DataCollection>> freeDataCollections;
    std::map<int32_t, std::unique_ptr<CluesInfo>> sources;
    std::map<int32_t, std::unique_ptr<SegmentCuOperator>> cuOperators;
    std::unique_ptr<BracketsOperator> brackets;
    // Queued requests, oldest first.
    std::list<std::unique_ptr<ReStoRecordBase>> pendingRequests;
    std::set<int32_t> followUpCus;
    std::set<uint16_t> wantedFatSegments;
    std::set<uint16_t> fatReadsInProgress;
    // The front is the current segment, the back the oldest. Declared last: its readers' places tell
    // the readers as they go.
    std::list<std::unique_ptr<SegmentInfo>> ring;
    uint16_t numberOfSegments;
    uint16_t entriesPerFat;
    uint16_t dataCollectionSize;
};
