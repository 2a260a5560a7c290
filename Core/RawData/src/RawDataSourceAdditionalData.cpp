/*
 * Keeps a short history of accepted points so that the record of a run can begin with points older
 * than the first one of the run and go on past its stop. processData drives the work: it opens a
 * handler when a new run id appears, gives the point to the open runs while storing is on, then
 * enters it in the history and hands back the point that drops out. Runs can overlap, since each
 * has its own handler and stop time. runStopped only notes the stop; a later point that passes the
 * post-run window closes the record.
 */
#include "RawDataSourceAdditionalData.h"

#include "Assertion.h"
#include "RawDataHandOverTicks.h"
#include "RawDataRecordHandler.h"
#include "TraceScope.h"

namespace
{
TraceScope additionalDataScope("RawDataSourceAdditionalData");
}  // namespace

RawDataSourceAdditionalData::RawDataSourceAdditionalData(bool scan, RawDataManagerProcess& manager,
                                                         RawDataRunManager& runManager,
                                                         std::unique_ptr<RawDataInfo> newDescription)
    : RawDataSource(scan, manager, runManager, std::move(newDescription))
{
}

RawDataSourceAdditionalData::~RawDataSourceAdditionalData() = default;

std::unique_ptr<RawDataPoint> RawDataSourceAdditionalData::processData(std::unique_ptr<RawDataPoint> point,
                                                                       bool& accepted)
{
    accepted = Accepts(*point, lastSeenTime, additionalDataScope);
    // A refused point goes back to the caller at once and enters neither a record nor the history.
    if (!accepted)
        return point;
    const RawDataTimeStamp& stamp = *point->GetTimeStamp();
    const int64_t ticks = stamp.GetTicks();
    const uint32_t runId = stamp.GetRunId();
    lastSeenTime = ticks;
    CheckRunNotEnded(runId, lastEndedRun);
    // A stamp naming a later ended run is the cue to report it. ReportEnded holds back while that
    // run still has an open record, and RecordPoint then reports it on closing.
    if (stamp.GetLastEndedRun() > lastEndedRun)
    {
        ReportEnded(stamp.GetLastEndedRun());
        lastEndedRun = stamp.GetLastEndedRun();
    }
    uint32_t preRun = 0;
    uint32_t postRun = 0;
    description->GetAdditionalDataWindow(preRun, postRun);
    // Run id 0 means no run. The first point with a new id starts the run, and the window opens
    // preRun ticks earlier: a point at 1000 with preRun 200 replays from 800.
    if (runId != 0 && runs.find(runId) == runs.end())
        StartRun(runId, ticks, ticks - preRun);
    // Recording comes before the history: EnterHistory moves the point away and clears
    // descriptionNew, which RecordPoint still needs.
    RecordPoint(*point, ticks, postRun);
    return EnterHistory(std::move(point), ticks);
}

// Replays the history from windowStart into a new handler. Times are relative to the first point
// of the run, so with ticks 1000 an entry at 850 is handed over as -150.
void RawDataSourceAdditionalData::StartRun(uint32_t runId, int64_t ticks, int64_t windowStart)
{
    std::unique_ptr<RawDataRecordHandler> handler = RawDataRecordHandler::Create(scan, runManager, *description);

    auto entry = history.begin();
    RawDataInfo* remembered = nullptr;
    // A description holds until an entry brings another, so the last one passed before the window
    // still applies to its first entry.
    for (; entry != history.end() && entry->ticks < windowStart; ++entry)
        if (entry->description)
            remembered = entry->description.get();
    if (storing && entry != history.end())
    {
        // The oldest entry always carries a description, so one is remembered whenever the first entry
        // of the window carries none.
        if (!entry->description && remembered != nullptr)
            handler->StartRun(runId, *remembered);
        for (; entry != history.end(); ++entry)
        {
            if (entry->description)
            {
                handler->EndRun(RawDataRecordHandler::END_NEW_DESCRIPTION);
                handler->StartRun(runId, *entry->description);
            }
            const RawDataHandOverTicks handOver(*entry->point->GetTimeStamp(), entry->ticks - ticks);
            handler->AddPoint(*entry->point);
        }
    }
    // A stopTicks of 0 marks a run not yet stopped. The run is entered even with storing off, so
    // RecordPoint can take it up once storing is on.
    runs.emplace(runId, Run{ticks, 0, std::move(handler)});
}

void RawDataSourceAdditionalData::RecordPoint(RawDataPoint& point, int64_t ticks, uint32_t postRun)
{
    for (auto run = runs.begin(); run != runs.end();)
    {
        // Copied because the erase below destroys the key.
        const uint32_t runId = run->first;
        RawDataRecordHandler& handler = *run->second.handler;
        if (storing)
        {
            const RawDataHandOverTicks handOver(*point.GetTimeStamp(), ticks - run->second.startTicks);
            // A new description closes the current record; the StartRun that follows opens one
            // under the same run id.
            if (descriptionNew)
                handler.EndRun(RawDataRecordHandler::END_NEW_DESCRIPTION);
            handler.StartRun(runId, *description);
            handler.AddPoint(point);
        }
        // The closing point is itself recorded. With stopTicks 5000 and postRun 300, a point at
        // 5299 leaves the run open and one at 5300 ends it.
        if (run->second.stopTicks > 0 && ticks >= run->second.stopTicks + postRun)
        {
            handler.EndRun(RawDataRecordHandler::END_NO_RUN);
            run = runs.erase(run);
            // Must follow the erase, because ReportEnded does nothing while the run is still in
            // runs.
            ReportEnded(runId);
        }
        else
        {
            ++run;
        }
    }
}

// Takes the point and returns the one pushed out, or null while the history is filling: with a
// count of 3, the fourth point returns the first.
std::unique_ptr<RawDataPoint> RawDataSourceAdditionalData::EnterHistory(std::unique_ptr<RawDataPoint> point,
                                                                        int64_t ticks)
{
    RawDataPoint* newest = point.get();
    // Only the first entry under a new description owns it; entries without one share that of the
    // nearest older owner.
    history.push_back(Entry{ticks, descriptionNew ? TakeDescriptionOwnership() : nullptr, std::move(point)});
    descriptionNew = false;
    SetLastPoint(newest);
    if (history.size() <= description->GetAdditionalDataCount())
        return nullptr;
    Entry oldest = std::move(history.front());
    history.pop_front();
    // The description in effect at the new oldest entry's time moves to it.
    if (!history.front().description)
        history.front().description = std::move(oldest.description);
    return std::move(oldest.point);
}

void RawDataSourceAdditionalData::ReportEnded(uint32_t runId)
{
    if (runs.find(runId) != runs.end())
        return;
    // The erase lets a run be reported once, whichever caller comes last.
    if (stoppedRuns.erase(runId) != 0)
        ReportRunEnded(runId);
}

void RawDataSourceAdditionalData::runStopped(const RawDataTimeStamp& stamp)
{
    auto run = runs.find(stamp.GetRunId());
    if (run != runs.end())
        run->second.stopTicks = stamp.GetTicks();
    if (visible)
        stoppedRuns.insert(stamp.GetRunId());
}

void RawDataSourceAdditionalData::endRun(uint32_t)
{
    PANIC("call of endRun(UInt32 runID) not allowed for class RawDataSourceAdditionalData");
}

void RawDataSourceAdditionalData::enableStoring() { SwitchStoringOn(); }

void RawDataSourceAdditionalData::disableStoring()
{
    for (auto& [runId, run] : runs)
        run.handler->EndRun(RawDataRecordHandler::END_STORING_OFF);
    storing = false;
}

void RawDataSourceAdditionalData::tick()
{
    for (auto& [runId, run] : runs)
        run.handler->Tick();
}

void RawDataSourceAdditionalData::setInfo(std::unique_ptr<RawDataInfo> newDescription)
{
    // An old description that a history entry owns stays with that entry.
    ReplaceDescription(std::move(newDescription));
    // Stays set until the next accepted point, whose history entry then takes the description
    // over.
    descriptionNew = true;
}
