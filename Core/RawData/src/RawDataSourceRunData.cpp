/*
 * Records one run at a time through a single handler that lives as long as the source. processData
 * keeps the newest point, returns the one before it and records while a run is current and storing
 * is on. Stopped runs wait in stoppedRuns, ordered by id, until a stamp or endRun shows them to be
 * over.
 */
#include "RawDataSourceRunData.h"

#include "RawDataHandOverTicks.h"
#include "RawDataRecordHandler.h"
#include "TraceScope.h"

namespace
{
TraceScope runDataScope("RawDataSourceRunData");
}  // namespace

RawDataSourceRunData::RawDataSourceRunData(bool scan, RawDataManagerProcess& manager, RawDataRunManager& runManager,
                                           std::unique_ptr<RawDataInfo> newDescription)
    : RawDataSource(scan, manager, runManager, std::move(newDescription)),
      recordHandler(RawDataRecordHandler::Create(scan, runManager, *description))
{
}

RawDataSourceRunData::~RawDataSourceRunData() = default;

std::unique_ptr<RawDataPoint> RawDataSourceRunData::processData(std::unique_ptr<RawDataPoint> point, bool& accepted)
{
    accepted = Accepts(*point, lastSeenTime, runDataScope);
    if (!accepted)
        return point;
    RawDataTimeStamp& stamp = *point->GetTimeStamp();
    lastSeenTime = stamp.GetTicks();
    // The caller gets the previous point, null the first time. The source keeps the new one, so
    // the pointer given to SetLastPoint stays valid.
    std::unique_ptr<RawDataPoint> previous = std::move(keptPoint);
    keptPoint = std::move(point);
    SetLastPoint(keptPoint.get());

    const uint32_t runId = stamp.GetRunId();
    CheckRunNotEnded(runId, lastEndedRun);
    // Must come before currentRun changes, because EndRunsUpTo compares against it to decide
    // whether to close the handler.
    if (stamp.GetLastEndedRun() > lastEndedRun)
        EndRunsUpTo(stamp.GetLastEndedRun(),
                    runId != 0 ? RawDataRecordHandler::END_LATER_RUN : RawDataRecordHandler::END_NO_RUN);
    // Run id 0 leaves currentRun alone, so points still go to the run until EndRunsUpTo closes it.
    if (runId != 0 && runId != currentRun)
        currentRun = runId;
    if (currentRun != 0 && storing)
    {
        const RawDataHandOverTicks handOver(stamp, stamp.GetRunTicks());
        recordHandler->StartRun(currentRun, *description);
        recordHandler->AddPoint(*keptPoint);
    }
    return previous;
}

// With runs 4, 5 and 7 stopped, lastRun 5 reports 4 and 5 and leaves 7 waiting.
void RawDataSourceRunData::EndRunsUpTo(uint32_t lastRun, int16_t reason)
{
    while (!stoppedRuns.empty() && stoppedRuns.begin()->first <= lastRun)
    {
        const uint32_t runId = stoppedRuns.begin()->first;
        if (runId == currentRun)
        {
            recordHandler->EndRun(reason);
            currentRun = 0;
        }
        ReportRunEnded(runId);
        lastEndedRun = runId;
        stoppedRuns.erase(stoppedRuns.begin());
    }
}

void RawDataSourceRunData::runStopped(const RawDataTimeStamp& stamp)
{
    if (visible)
        stoppedRuns[stamp.GetRunId()] = stamp.GetTicks();
}

void RawDataSourceRunData::endRun(uint32_t runId)
{
    if (visible)
        EndRunsUpTo(runId, RawDataRecordHandler::END_BY_MANAGER);
}

void RawDataSourceRunData::enableStoring() { SwitchStoringOn(); }

void RawDataSourceRunData::disableStoring()
{
    recordHandler->EndRun(RawDataRecordHandler::END_STORING_OFF);
    storing = false;
}

void RawDataSourceRunData::tick() { recordHandler->Tick(); }

void RawDataSourceRunData::setInfo(std::unique_ptr<RawDataInfo> newDescription)
{
    ReplaceDescription(std::move(newDescription));
    // The next recorded point starts the run again under the new description.
    recordHandler->EndRun(RawDataRecordHandler::END_NEW_DESCRIPTION);
}
