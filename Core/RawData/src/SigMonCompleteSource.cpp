/*
 * Collects the points of one source into records and queues them at the unit. AddPoint drives it:
 * while infoNeeded is set it first sends off the open record and a record with the source's info,
 * then it appends the point to openRecord, moving on to a new record when one is full. For an
 * equidistant source the ticks stand once in the record header; otherwise each point is written
 * with its own item header.
 */
#include "SigMonCompleteSource.h"

#include "Assertion.h"
#include "RawDataEquidistantHeader.h"
#include "RawDataNonEquidistantHeader.h"
#include "RawDataPoint.h"
#include "RawDataRecordBuffer.h"
#include "RawDataSigMonCU.h"
#include "RawDataSource.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope& completeScope = RawDataSigMonCU::traceScope();
}  // namespace

SigMonCompleteSource::SigMonCompleteSource(const RawDataSource& source, const Rational& timeBase)
    : equidistant(source.IsEquidistant()), sourceNumber(source.GetSourceNumber()), infoHeader(timeBase)
{
    // OpenRecord casts dataHeader by this same flag, so flag and header class must stay matched.
    if (equidistant)
        dataHeader = std::make_unique<RawDataEquidistantHeader>(sourceNumber);
    else
        dataHeader = std::make_unique<RawDataNonEquidistantHeader>(sourceNumber);
}

SigMonCompleteSource::~SigMonCompleteSource() = default;

// Finish() has not been called on the record handed over. openRecord is empty afterwards, which
// makes the next AddPoint open a new one.
std::unique_ptr<RawDataRecordBuffer> SigMonCompleteSource::TakeOpenRecord()
{
    return std::move(openRecord);
}

bool SigMonCompleteSource::OpenRecord(RawDataSigMonCU& unit, const RawDataPoint& point)
{
    openRecord = unit.GetFreeRecord();
    if (!openRecord)
        return false;
    openRecord->SetHeader(*dataHeader);
    // Run id and ticks come from the point that opens the record; a point without a time stamp
    // gives 0 for both.
    const RawDataTimeStamp* stamp = point.GetTimeStamp();
    const auto runId = static_cast<int32_t>(stamp != nullptr ? stamp->GetRunId() : 0);
    if (equidistant)
        static_cast<RawDataEquidistantHeader&>(*dataHeader)
            .Fill(runId, static_cast<int32_t>(recordNumber), stamp != nullptr ? stamp->GetTicks() : 0);
    else
        static_cast<RawDataNonEquidistantHeader&>(*dataHeader).Fill(runId, static_cast<int32_t>(recordNumber));
    ++recordNumber;
    return true;
}

void SigMonCompleteSource::AddPoint(RawDataSigMonCU& unit, const RawDataSource& source, RawDataPoint& point)
{
    if (infoNeeded)
    {
        // Points collected earlier go out ahead of the info, and the records after it are numbered
        // from 1 again.
        SendCompleteRecord(unit);
        SendInfo(unit, source);
        infoNeeded = false;
        recordNumber = 1;
    }
    if (!openRecord && !OpenRecord(unit, point))
        return;  // no record to be had: the point is lost with the data the unit dropped
    // The point's item header is written only for a source that is not equidistant.
    const int32_t format = point.GetHeaderFormat();
    point.SetHeaderFormat(equidistant ? RawDataPoint::HEADER_NONE : RawDataPoint::HEADER_TICKS);
    // A refused append closes the record and tries the point once more in a fresh one. If that
    // refuses too, no record could hold the point, hence the panic; if none is free, the point is
    // dropped.
    if (!openRecord->Append(point))
    {
        openRecord->Finish();
        unit.Queue(std::move(openRecord), sourceNumber);
        if (OpenRecord(unit, point) && !openRecord->Append(point))
            PANIC("RawData: Point larger than record");
    }
    point.SetHeaderFormat(format);
}

void SigMonCompleteSource::SendInfo(RawDataSigMonCU& unit, const RawDataSource& source)
{
    std::unique_ptr<RawDataRecordBuffer> record = unit.GetFreeRecord();
    if (!record)
        return;
    const RawDataRunRecord& now = unit.CurrentTime();
    infoHeader.Fill(now.timeSeconds, static_cast<int16_t>(now.timeMilliseconds), now.GetTicks());
    record->SetHeader(infoHeader);
    (void)record->Append(source.GetInfo());
    record->Finish();
    unit.Queue(std::move(record), sourceNumber);
    TRACE_STREAM(completeScope, 1, "Enter info of source # " << sourceNumber);
}

void SigMonCompleteSource::SendCompleteRecord(RawDataSigMonCU& unit)
{
    if (!openRecord)
        return;
    TRACE_STREAM(completeScope, 2, "mpRecord");
    openRecord->Finish();
    unit.Queue(std::move(openRecord), sourceNumber);
}
