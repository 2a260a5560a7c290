/*
 * Gathers the points of a signal into records and passes a record on when the next point does not
 * fit, when the run ends or when Tick finds the last flush too long ago. AddPoint opens a record
 * on demand, and openRecord is null while none is being filled.
 */
#include "RawDataRecordHandlerSignal.h"

#include "Assertion.h"
#include "RawDataEquidistantHeader.h"
#include "RawDataNonEquidistantHeader.h"
#include "RawDataPoint.h"
#include "RawDataRunRecordBuffer.h"

namespace
{
constexpr uint8_t SIGNAL_START_ID = 5;
constexpr uint8_t SIGNAL_END_ID = 6;
}  // namespace

// The first arm is converted to the base pointer because the two make_unique types differ and the
// conditional needs a common type.
RawDataRecordHandlerSignal::RawDataRecordHandlerSignal(RawDataRunManager& runManager, uint16_t source, bool equidistant)
    : RawDataRecordHandler(runManager, source, SIGNAL_START_ID, SIGNAL_END_ID, RawDataRecordBuffer::SIGNAL_RECORD_SIZE),
      dataHeader(equidistant ? std::unique_ptr<RawDataHeader>(std::make_unique<RawDataEquidistantHeader>(source))
                             : std::make_unique<RawDataNonEquidistantHeader>(source)),
      equidistant(equidistant)
{
}

RawDataRecordHandlerSignal::~RawDataRecordHandlerSignal() = default;

void RawDataRecordHandlerSignal::StartRun(uint32_t newRunId, RawDataInfo& description)
{
    if (runOpen)
        return;
    SendStartRecord(newRunId, description);
    lastFlushTicks = tickCounter;
}

void RawDataRecordHandlerSignal::OpenRecord(int64_t ticks)
{
    openRecord = std::make_unique<RawDataRunRecordBuffer>(RawDataRecordBuffer::SIGNAL_RECORD_SIZE);
    openRecord->SetHeader(*dataHeader);
    ++recordNumber;
    if (equidistant)
        static_cast<RawDataEquidistantHeader&>(*dataHeader)
            .Fill(static_cast<int32_t>(runId), static_cast<int32_t>(recordNumber), ticks);
    else
        static_cast<RawDataNonEquidistantHeader&>(*dataHeader)
            .Fill(static_cast<int32_t>(runId), static_cast<int32_t>(recordNumber));
}

void RawDataRecordHandlerSignal::CloseRecord()
{
    openRecord->Finish();
    Send(std::move(openRecord));
    lastFlushTicks = tickCounter;
}

void RawDataRecordHandlerSignal::AddPoint(RawDataPoint& point)
{
    const int64_t ticks = point.GetTicks();
    const bool openedForPoint = openRecord == nullptr;
    if (openedForPoint)
        OpenRecord(ticks);
    // Equidistant points go without a header, as the record header holds the first point's ticks;
    // other points each carry their own.
    point.SetHeaderFormat(equidistant ? RawDataPoint::HEADER_NONE : RawDataPoint::HEADER_TICKS);
    if (openRecord->Append(point))
        return;
    // A point refused by a record opened earlier gets a fresh one; refused by an empty record, it
    // cannot fit at all.
    if (!openedForPoint)
    {
        CloseRecord();
        OpenRecord(ticks);
        if (openRecord->Append(point))
            return;
    }
    PANIC("RawData: Point larger than record");
}

void RawDataRecordHandlerSignal::EndRun(int16_t reason)
{
    if (!runOpen)
        return;
    // The points still held must reach the manager before the end record.
    if (openRecord)
        CloseRecord();
    SendEndRecord(reason);
}

void RawDataRecordHandlerSignal::Tick()
{
    ++tickCounter;
    // The age counts from the last flush or run start, not from the opening of the record, so a
    // late first point may go out on the next tick.
    if (runOpen && openRecord && tickCounter - lastFlushTicks > FLUSH_TICKS)
        CloseRecord();
}
