#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "RawDataAnalysisStartHeader.h"
#include "RawDataRunCreatedHeader.h"
#include "RawDataStopHeader.h"
#include "Rational.h"

class RawDataRecordBuffer;
class RawDataRun;
class RawDataRunRecord;
class RawDataRunRecordBuffer;

// The last station of raw data of a block before storage. It writes the analysis and run boundary
// records, collects the records of the sources' record handlers run by run and hands them to
// "ResultDataSignalProcess" as StorageResultDataSignals in run order: every record of the oldest run
// first; a later run's records wait until each source visible at the older run's start has ended it.
// One exists per block (entered in the per-block map of the dump "RawDataRunManagerDump").
//
// Called on the raw-data manager's thread only; the dump, called from the shell, runs there too.
class RawDataRunManager
{
public:
    // resultProcess: the process "ResultDataSignalProcess", where stored records go. Enters the calling
    // block's map; the calling process is the one the dump runs in.
    explicit RawDataRunManager(int32_t resultProcess);
    RawDataRunManager(const RawDataRunManager&) = delete;
    RawDataRunManager& operator=(const RawDataRunManager&) = delete;
    virtual ~RawDataRunManager();

    virtual void SignalSourceEnded(uint16_t source, uint32_t runId);
    virtual void ScanSourceEnded(uint16_t source, uint32_t runId);
    // Takes the finished record over; its run id names its run.
    virtual void SendRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer);
    // A StorageResultDataSignal with the record's bytes and the ids, to the result process.
    virtual void StoreRecord(std::unique_ptr<RawDataRecordBuffer> buffer, int32_t batchId, int32_t analysisId,
                             int32_t runId);
    // A StorageResultDataFlushSignal to the result process.
    virtual void Flush();

    void SetTimeBase(const Rational& value) { timeBase = value; }
    // Enters the source into (true) or removes it from (false) the visible set.
    void SetSignalSourceVisible(uint16_t source, bool visible);
    void SetScanSourceVisible(uint16_t source, bool visible);
    const std::set<uint16_t>& GetVisibleSignalSources() const { return visibleSignalSources; }
    const std::set<uint16_t>& GetVisibleScanSources() const { return visibleScanSources; }
    bool HasRuns() const { return !runs.empty(); }

    // The run and analysis boundaries the manager passes on; the run manager owns the buffer from then on.
    void RunStart(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer, bool simulated);
    void RunStop(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer);
    void AnalysisStart(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer);
    void AnalysisStop(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer);

    // Three forced lines per run, in ascending run id: its id and its open signal and scan sources.
    void Dump() const;

    int32_t GetResultProcess() const { return resultProcess; }

private:
    // Stores the completed oldest runs, then what the oldest open run holds so far.
    void SendCompletedRuns();
    void StoreRunRecords(RawDataRun& run);

    int32_t resultProcess;
    std::map<int32_t, std::unique_ptr<RawDataRun>> runs;
    RawDataAnalysisStartHeader analysisStartHeader;
    RawDataRunCreatedHeader runStartHeader;
    RawDataStopHeader runStopHeader;
    RawDataStopHeader analysisStopHeader;
    Rational timeBase{1, 1};
    std::set<uint16_t> visibleSignalSources;
    std::set<uint16_t> visibleScanSources;
};
