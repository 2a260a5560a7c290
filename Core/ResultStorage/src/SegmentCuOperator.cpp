#include "SegmentCuOperator.h"

#include "Assertion.h"
#include "EventSignal.h"
#include "SegmentOperatorInterface.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope cuOperatorScope("ReStoSegmentCuOperator");
}  // namespace

SegmentCuOperator::SegmentCuOperator(int32_t controllerId, int32_t cuId, const std::string& sourceName,
                                     int32_t sourceId, SegmentOperatorInterface* segmentOperator)
    : controllerId(controllerId), cuId(cuId), sourceName(sourceName), sourceId(sourceId),
      segmentOperator(segmentOperator)
{
}

SegmentCuOperator::~SegmentCuOperator() = default;

void SegmentCuOperator::SetSegment(int16_t value)
{
    segment = value;
    if (value != -1)
        return;
    startNumber = 0;
    (void)IncrementReadRequestDataCnt();
}

void SegmentCuOperator::SetEntryAvailable(bool available)
{
    entryAvailable = available;
    UpdateFollowUp();
}

void SegmentCuOperator::SetDataRequested()
{
    dataRequested = true;
    UpdateFollowUp();
}

void SegmentCuOperator::RequestFinished(bool again)
{
    dataRequested = false;
    requestStarted = false;
    if (again)
    {
        SetDataRequested();
        return;
    }
    startNumber = 0;
    lostDataReported = false;
}

uint16_t SegmentCuOperator::SetRequestStarted()
{
    if (requestStarted || !entryAvailable || !dataRequested)
        PANIC("SegmentCuOperator::SetRequestStarted");
    requestStarted = true;
    return IncrementReadRequestDataCnt();
}

uint16_t SegmentCuOperator::IncrementReadRequestDataCnt()
{
    readRequestCount = readRequestCount == 65535 ? 1 : static_cast<uint16_t>(readRequestCount + 1);
    TRACE_STREAM(cuOperatorScope, 2,
                 "SegmentCuOperator::IncrementReadRequestDataCnt"
                     << " '" << sourceName << "(" << sourceId << ")'"
                     << " ControllerId=" << controllerId << " CuId=" << cuId << " Cnt=" << readRequestCount);
    return readRequestCount;
}

void SegmentCuOperator::SetStartConsec(uint32_t number)
{
    (void)IncrementReadRequestDataCnt();
    startNumber = number;
    lostDataReported = false;
}

void SegmentCuOperator::UpdateFollowUp()
{
    if (segmentOperator != nullptr)
        segmentOperator->FollowUpCuOperator(cuId, entryAvailable && dataRequested && !requestStarted);
}

void SegmentCuOperator::ReportLostData(int16_t newSegment)
{
    TRACE_STREAM(cuOperatorScope, 1,
                 "SegmentCuOperator: LOST DATA"
                     << " '" << sourceName << "(" << sourceId << ")'"
                     << " ControllerId=" << controllerId << " CuId=" << cuId << "  Change Segment "
                     << static_cast<uint16_t>(segment) << "=>" << static_cast<uint16_t>(newSegment) << " (LostData=" << (lostDataReported ? 1 : 0) << ")");
    if (lostDataReported)
        return;
    lostDataReported = true;
    (void)EventSignal::sendEvent('V', EVENT_LOST_DATA, sourceId, controllerId, 0, false);
    (void)EventSignal::sendEvent('V', EVENT_LOST_DATA_FOLLOWS, sourceId, controllerId, 0, false);
}
