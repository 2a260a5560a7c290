/*
 * Queues the records of one run until the manager takes them with NextRecord. Data records join
 * the queue as they come, while the stop records are held aside, and Close puts them at the end:
 * first the run's stop, then the analysis stop. The start of a following analysis goes out last,
 * and only after Close.
 */
#include "RawDataRun.h"

#include "Assertion.h"
#include "RawDataRunRecordBuffer.h"

RawDataRun::RawDataRun(const std::set<uint16_t>& signalSources, const std::set<uint16_t>& scanSources,
                       int32_t batchId, int32_t analysisId, int32_t runId)
    : openSignalSources(signalSources), openScanSources(scanSources), batchId(batchId), analysisId(analysisId),
      runId(runId)
{
}

RawDataRun::~RawDataRun() = default;

void RawDataRun::AddRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    records.push_back(std::move(buffer));
}

void RawDataRun::SetStopRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    stopRecord = std::move(buffer);
}

void RawDataRun::SetAnalysisStopRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    analysisStopRecord = std::move(buffer);
}

void RawDataRun::SetNextAnalysisStart(std::unique_ptr<RawDataRunRecordBuffer> buffer, int32_t newBatchId,
                                      int32_t newAnalysisId)
{
    nextAnalysisStart = std::move(buffer);
    nextBatchId = newBatchId;
    nextAnalysisId = newAnalysisId;
}

void RawDataRun::Close()
{
    if (!stopRecord)
        PANIC("RawData: Missing stop record");
    else
        records.push_back(std::move(stopRecord));
    if (analysisStopRecord)
        records.push_back(std::move(analysisStopRecord));
    closed = true;
}

std::unique_ptr<RawDataRunRecordBuffer> RawDataRun::NextRecord(int32_t& outBatchId, int32_t& outAnalysisId,
                                                               int32_t& outRunId)
{
    if (!records.empty())
    {
        std::unique_ptr<RawDataRunRecordBuffer> oldest = std::move(records.front());
        records.pop_front();
        outBatchId = batchId;
        outAnalysisId = analysisId;
        outRunId = runId;
        return oldest;
    }
    // The queue is empty at this point, so the next analysis start cannot overtake a record of
    // this run. It goes out with the ids of its own analysis and run id 0, and the move leaves the
    // pointer null, so it is given out once.
    if (closed && nextAnalysisStart)
    {
        outBatchId = nextBatchId;
        outAnalysisId = nextAnalysisId;
        outRunId = 0;
        return std::move(nextAnalysisStart);
    }
    return nullptr;
}
