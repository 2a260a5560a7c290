/*
 * Builds the start and end records of a run for one source and passes them to the run manager;
 * Create picks the scan or the signal handler that adds the data records between them. Every
 * record leaves through Send, which marks it with the run id by which the manager finds the run.
 * The manager must know that run before SendStartRecord is called, as a record of an unknown run
 * ends in PANIC.
 */
#include "RawDataRecordHandler.h"

#include "RawDataInfo.h"
#include "RawDataRecordHandlerScan.h"
#include "RawDataRecordHandlerSignal.h"
#include "RawDataRunManager.h"
#include "RawDataRunRecordBuffer.h"

RawDataRecordHandler::RawDataRecordHandler(RawDataRunManager& runManager, uint16_t source, uint8_t startId,
                                           uint8_t endId, uint16_t recordSize)
    : startHeader(startId), endHeader(endId, source), runManager(runManager), recordSize(recordSize)
{
}

RawDataRecordHandler::~RawDataRecordHandler() = default;

std::unique_ptr<RawDataRecordHandler> RawDataRecordHandler::Create(bool scan, RawDataRunManager& runManager,
                                                                   const RawDataInfo& description)
{
    if (scan)
        return std::make_unique<RawDataRecordHandlerScan>(runManager, description.GetSourceNumber());
    return std::make_unique<RawDataRecordHandlerSignal>(runManager, description.GetSourceNumber(),
                                                        description.IsEquidistant());
}

void RawDataRecordHandler::Send(std::unique_ptr<RawDataRunRecordBuffer> record)
{
    record->SetRunId(static_cast<int32_t>(runId));
    runManager.SendRecord(std::move(record));
}

void RawDataRecordHandler::SendStartRecord(uint32_t newRunId, RawDataInfo& description)
{
    runId = newRunId;
    auto record = std::make_unique<RawDataRunRecordBuffer>(recordSize);
    startHeader.Fill(static_cast<int32_t>(runId));
    record->SetHeader(startHeader);
    record->Finish();
    // A description that does not fit leaves the record with its header alone.
    (void)record->Append(description);
    Send(std::move(record));
    // Data records count from 1, as the handlers raise this number before they fill a header.
    recordNumber = 0;
    runOpen = true;
}

void RawDataRecordHandler::SendEndRecord(int16_t reason)
{
    auto record = std::make_unique<RawDataRunRecordBuffer>(recordSize);
    endHeader.Fill(static_cast<int32_t>(runId), reason);
    record->SetHeader(endHeader);
    record->Finish();
    Send(std::move(record));
    // runId keeps its value here; only runOpen tells that the run is over.
    runOpen = false;
}
