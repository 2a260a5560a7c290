#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "RawDataSource.h"

class RawDataRecordHandler;

// The source object of a source with additional data: it keeps a history of its last points, so that
// a run's records also get the points of the window before the run's first point, and it keeps each
// run open for the window after the run's stop. The history owns its points and the descriptions its
// entries carry; the latest point is the newest entry's. Called on the raw-data manager's thread.
class RawDataSourceAdditionalData : public RawDataSource
{
public:
    RawDataSourceAdditionalData(bool scan, RawDataManagerProcess& manager, RawDataRunManager& runManager,
                                std::unique_ptr<RawDataInfo> description);
    ~RawDataSourceAdditionalData() override;

    void setInfo(std::unique_ptr<RawDataInfo> description) override;
    std::unique_ptr<RawDataPoint> processData(std::unique_ptr<RawDataPoint> point, bool& accepted) override;
    void runStopped(const RawDataTimeStamp& stamp) override;
    // Not allowed for this kind: reported as a panic.
    void endRun(uint32_t runId) override;
    void enableStoring() override;
    void disableStoring() override;
    void tick() override;

    size_t HistorySize() const { return history.size(); }
    size_t OpenRunCount() const { return runs.size(); }

private:
    // One accepted point; the first after a description change carries that description, and the
    // oldest always carries the one in effect at its time.
    struct Entry
    {
        int64_t ticks;
        std::unique_ptr<RawDataInfo> description;
        std::unique_ptr<RawDataPoint> point;
    };
    struct Run
    {
        int64_t startTicks;
        int64_t stopTicks;  // 0: not stopped yet
        std::unique_ptr<RawDataRecordHandler> handler;
    };

    // A new run that starts at ticks, with the history's points from windowStart on.
    void StartRun(uint32_t runId, int64_t ticks, int64_t windowStart);
    // Hands the point to every run, and closes those whose post-run window has passed.
    void RecordPoint(RawDataPoint& point, int64_t ticks, uint32_t postRun);
    // The point joins the history; answers the point that leaves it, or none.
    std::unique_ptr<RawDataPoint> EnterHistory(std::unique_ptr<RawDataPoint> point, int64_t ticks);
    // Tells the run manager when the run is closed here and the manager has stopped it.
    void ReportEnded(uint32_t runId);

    std::deque<Entry> history;
    std::map<uint32_t, Run> runs;
    std::set<uint32_t> stoppedRuns;
    uint32_t lastEndedRun = 0;
    int64_t lastSeenTime = -1;
    bool descriptionNew = true;
};
