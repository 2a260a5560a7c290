#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "RawDataSource.h"

class RawDataRecordHandler;

// The ordinary source object: it keeps the source's points in order of their ticks, follows the runs
// that their stamps report, and while storing is on hands each point of a run to the source's record
// handler. It owns its latest point. Called on the raw-data manager's thread.
class RawDataSourceRunData : public RawDataSource
{
public:
    RawDataSourceRunData(bool scan, RawDataManagerProcess& manager, RawDataRunManager& runManager,
                         std::unique_ptr<RawDataInfo> description);
    ~RawDataSourceRunData() override;

    void setInfo(std::unique_ptr<RawDataInfo> description) override;
    std::unique_ptr<RawDataPoint> processData(std::unique_ptr<RawDataPoint> point, bool& accepted) override;
    void runStopped(const RawDataTimeStamp& stamp) override;
    void endRun(uint32_t runId) override;
    void enableStoring() override;
    void disableStoring() override;
    void tick() override;

    uint32_t GetCurrentRun() const { return currentRun; }
    int64_t LastSeenTime() const { return lastSeenTime; }

private:
    // Ends the stopped runs up to lastRun, in order, with the reason.
    void EndRunsUpTo(uint32_t lastRun, int16_t reason);

    std::map<uint32_t, int64_t> stoppedRuns;
    uint32_t currentRun = 0;
    uint32_t lastEndedRun = 0;
    int64_t lastSeenTime = -1;
    std::unique_ptr<RawDataRecordHandler> recordHandler;
    std::unique_ptr<RawDataPoint> keptPoint;
};
