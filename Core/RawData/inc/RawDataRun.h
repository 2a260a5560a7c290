#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>

class RawDataRunRecordBuffer;

// One run held by the run manager: the sources still open in it (those visible at its start), its
// queued records, its stop record and the analysis boundaries attached to it. It owns every buffer it
// holds. Used on the raw-data manager's thread only.
class RawDataRun
{
public:
    RawDataRun(const std::set<uint16_t>& signalSources, const std::set<uint16_t>& scanSources, int32_t batchId,
               int32_t analysisId, int32_t runId);
    ~RawDataRun();
    RawDataRun(const RawDataRun&) = delete;
    RawDataRun& operator=(const RawDataRun&) = delete;

    void AddRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer);
    void SetStopRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer);
    void SetAnalysisStopRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer);
    void SetNextAnalysisStart(std::unique_ptr<RawDataRunRecordBuffer> buffer, int32_t batchId, int32_t analysisId);
    void RemoveSignalSource(uint16_t source) { openSignalSources.erase(source); }
    void RemoveScanSource(uint16_t source) { openScanSources.erase(source); }
    // No open signal and no open scan source left.
    bool IsComplete() const { return openSignalSources.empty() && openScanSources.empty(); }
    // Queues the stop record and then the analysis stop record; a run without stop record panics.
    void Close();
    // The oldest queued record with the ids it is stored under; after the close the next analysis
    // start, once, with run id 0. None when nothing is left.
    std::unique_ptr<RawDataRunRecordBuffer> NextRecord(int32_t& batchId, int32_t& analysisId, int32_t& runId);

    int32_t GetBatchId() const { return batchId; }
    int32_t GetAnalysisId() const { return analysisId; }
    int32_t GetRunId() const { return runId; }
    const std::set<uint16_t>& GetOpenSignalSources() const { return openSignalSources; }
    const std::set<uint16_t>& GetOpenScanSources() const { return openScanSources; }

private:
    std::set<uint16_t> openSignalSources;
    std::set<uint16_t> openScanSources;
    std::deque<std::unique_ptr<RawDataRunRecordBuffer>> records;
    int32_t batchId;
    int32_t analysisId;
    int32_t runId;
    std::unique_ptr<RawDataRunRecordBuffer> stopRecord;
    std::unique_ptr<RawDataRunRecordBuffer> analysisStopRecord;
    bool closed = false;
    int32_t nextBatchId = 0;
    int32_t nextAnalysisId = 0;
    std::unique_ptr<RawDataRunRecordBuffer> nextAnalysisStart;
};
