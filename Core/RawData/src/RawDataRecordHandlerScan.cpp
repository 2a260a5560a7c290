/*
 * Sends each scan point as a record of its own, so no record stays open between calls and Tick has
 * nothing to flush. StartRun and EndRun act only on a change of the run's state, so a repeated
 * call sends nothing.
 */
#include "RawDataRecordHandlerScan.h"

#include "Assertion.h"
#include "RawDataPoint.h"
#include "RawDataRunRecordBuffer.h"

namespace
{
constexpr uint8_t SCAN_START_ID = 7;
constexpr uint8_t SCAN_END_ID = 8;
}  // namespace

RawDataRecordHandlerScan::RawDataRecordHandlerScan(RawDataRunManager& runManager, uint16_t source)
    : RawDataRecordHandler(runManager, source, SCAN_START_ID, SCAN_END_ID, RawDataRecordBuffer::SCAN_RECORD_SIZE),
      dataHeader(source)
{
}

void RawDataRecordHandlerScan::StartRun(uint32_t newRunId, RawDataInfo& description)
{
    if (!runOpen)
        SendStartRecord(newRunId, description);
}

void RawDataRecordHandlerScan::EndRun(int16_t reason)
{
    if (runOpen)
        SendEndRecord(reason);
}

void RawDataRecordHandlerScan::Tick() {}

void RawDataRecordHandlerScan::AddPoint(RawDataPoint& point)
{
    auto record = std::make_unique<RawDataRunRecordBuffer>(RawDataRecordBuffer::SCAN_RECORD_SIZE);
    record->SetHeader(dataHeader);
    ++recordNumber;
    // Filling after SetHeader works because the record only points to the header and writes its
    // fields in Finish.
    dataHeader.Fill(static_cast<int32_t>(runId), static_cast<int32_t>(recordNumber), point.GetTicks());
    record->Finish();
    point.SetHeaderFormat(RawDataPoint::HEADER_ITEM);
    if (!record->Append(point))
        PANIC("RawData: Scan larger than record");
    Send(std::move(record));
}
