#pragma once

#include <memory>
#include <vector>

#include "RawDataRunManager.h"
#include "RawDataRunRecordBuffer.h"

// A run manager that keeps what the sources hand it, in order of arrival, instead of ordering runs and
// storing: the finished records and the ends of runs. Used on the test's thread.
class RecordingRunManager : public RawDataRunManager
{
public:
    struct EndedRun
    {
        bool scan;
        uint16_t source;
        uint32_t runId;
        bool operator==(const EndedRun&) const = default;
    };

    RecordingRunManager() : RawDataRunManager(-1) {}

    void SignalSourceEnded(uint16_t source, uint32_t runId) override { endedRuns.push_back({false, source, runId}); }
    void ScanSourceEnded(uint16_t source, uint32_t runId) override { endedRuns.push_back({true, source, runId}); }
    void SendRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer) override { records.push_back(std::move(buffer)); }

    const std::vector<std::unique_ptr<RawDataRunRecordBuffer>>& GetRecords() const { return records; }
    const std::vector<EndedRun>& GetEndedRuns() const { return endedRuns; }

private:
    std::vector<std::unique_ptr<RawDataRunRecordBuffer>> records;
    std::vector<EndedRun> endedRuns;
};
