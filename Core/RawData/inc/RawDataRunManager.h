#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class RawDataRunRecordBuffer;

// The last station of raw data of a block before storage: it takes every finished record of the
// sources' record handlers and their word that a run has ended for them, and it knows which sources
// are visible. This form keeps what it is given, in order of arrival, for its readers; the ordering
// of runs and the hand-over to the result process come with the run entries. Called on the raw-data
// manager's thread.
class RawDataRunManager
{
public:
    // What it was told: a source (scan or signal) has ended a run.
    struct EndedRun
    {
        bool scan;
        uint16_t source;
        uint32_t runId;
        bool operator==(const EndedRun&) const = default;
    };

    // resultProcess: the process "ResultDataSignalProcess", where stored records go.
    explicit RawDataRunManager(int32_t resultProcess);
    RawDataRunManager(const RawDataRunManager&) = delete;
    RawDataRunManager& operator=(const RawDataRunManager&) = delete;
    virtual ~RawDataRunManager();

    virtual void SignalSourceEnded(uint16_t source, uint32_t runId);
    virtual void ScanSourceEnded(uint16_t source, uint32_t runId);
    // Takes the finished record over; its run id names its run.
    virtual void SendRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer);

    // Enters the source into (true) or removes it from (false) the visible set.
    void SetSignalSourceVisible(uint16_t source, bool visible);
    void SetScanSourceVisible(uint16_t source, bool visible);
    const std::set<uint16_t>& GetVisibleSignalSources() const { return visibleSignalSources; }
    const std::set<uint16_t>& GetVisibleScanSources() const { return visibleScanSources; }

    int32_t GetResultProcess() const { return resultProcess; }

    // The records sent so far, oldest first.
    const std::vector<std::unique_ptr<RawDataRunRecordBuffer>>& GetRecords() const { return records; }
    // The ends of runs reported so far, oldest first.
    const std::vector<EndedRun>& GetEndedRuns() const { return endedRuns; }

private:
    int32_t resultProcess;
    std::set<uint16_t> visibleSignalSources;
    std::set<uint16_t> visibleScanSources;
    std::vector<std::unique_ptr<RawDataRunRecordBuffer>> records;
    std::vector<EndedRun> endedRuns;
};
