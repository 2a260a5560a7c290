#pragma once

#include <cstdint>
#include <string>

#include "SegmentCuOperatorInterface.h"

class SegmentOperatorInterface;

// The lasting read state of one open result command unit: the segment it reads, the number from which
// its next delivered data collection begins, the read-request count that makes reads under way stale,
// and the flags that decide when a read request is due. It reports lost data to the controller once per
// loss. Owned by the segment operator; used only on the thread of the result data process.
class SegmentCuOperator : public SegmentCuOperatorInterface
{
public:
    static constexpr int32_t EVENT_LOST_DATA = 11025;
    static constexpr int32_t EVENT_LOST_DATA_FOLLOWS = 625;

    // segmentOperator (may be null) is told when the reader is due for a read request.
    SegmentCuOperator(int32_t controllerId, int32_t cuId, const std::string& sourceName, int32_t sourceId,
                      SegmentOperatorInterface* segmentOperator);
    ~SegmentCuOperator() override;

    void SetSegment(int16_t value) override;
    void SetEntryAvailable(bool available) override;
    void SetDataRequested();
    // The read came back: with again the reader asks anew; else it was delivered.
    void RequestFinished(bool again);
    // A read request starts; its read-request count.
    uint16_t SetRequestStarted();
    // 1 to 65535, then 1 again: never 0.
    uint16_t IncrementReadRequestDataCnt();
    // A new read position: reads under way become stale and a next loss is reported again.
    void SetStartConsec(uint32_t number);
    // The reader's unread data in its segment is lost by a reuse; it moves to newSegment.
    void ReportLostData(int16_t newSegment);

    int16_t GetSegment() const { return segment; }
    uint32_t GetStartConsec() const { return startNumber; }
    uint16_t GetReadRequestCount() const { return readRequestCount; }
    bool IsRequestStarted() const { return requestStarted; }
    int32_t GetControllerId() const { return controllerId; }
    int32_t GetCuId() const { return cuId; }
    int32_t GetSourceId() const { return sourceId; }
    const std::string& GetSourceName() const { return sourceName; }

private:
    void UpdateFollowUp();

    int32_t controllerId;
    int32_t cuId;
    std::string sourceName;
    int32_t sourceId;
    SegmentOperatorInterface* segmentOperator;
    int16_t segment = -1;
    uint32_t startNumber = 0;
    uint16_t readRequestCount = 0;
    bool entryAvailable = false;
    bool dataRequested = false;
    bool requestStarted = false;
    bool lostDataReported = false;
};
