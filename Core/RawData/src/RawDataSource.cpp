/*
 * Represents one scan or signal source: its description, visibility, storing state and last point.
 * Create picks the concrete class, and the scan flag then decides which side of the run manager
 * and monitors hears about changes. Visibility and storing depend on each other: an invisible
 * source cannot start storing, and a storing one cannot be hidden.
 */
#include "RawDataSource.h"

#include <ostream>

#include "Assertion.h"
#include "RawDataManagerProcess.h"
#include "RawDataRunManager.h"
#include "RawDataSourceAdditionalData.h"
#include "RawDataSourceRunData.h"
#include "RawDataStopSourceSignal.h"
#include "OSUtilSignal.h"
#include "Trace.h"

std::unique_ptr<RawDataSource> RawDataSource::Create(bool scan, RawDataManagerProcess& manager,
                                                     RawDataRunManager& runManager,
                                                     std::unique_ptr<RawDataInfo> description)
{
    if (description->GetAdditionalDataCount() != 0)
        return std::make_unique<RawDataSourceAdditionalData>(scan, manager, runManager, std::move(description));
    return std::make_unique<RawDataSourceRunData>(scan, manager, runManager, std::move(description));
}

// Members are initialised in declaration order, so description has to be declared before
// ownedDescription; the other way round, get() would run on an emptied pointer and return null.
RawDataSource::RawDataSource(bool scan, RawDataManagerProcess& manager, RawDataRunManager& runManager,
                             std::unique_ptr<RawDataInfo> newDescription)
    : scan(scan), description(newDescription.get()), manager(manager), runManager(runManager),
      ownedDescription(std::move(newDescription))
{
    description->GetActivation(visible, stopSourceReceiver);
    ReportVisibility(visible);
}

RawDataSource::~RawDataSource() = default;

void RawDataSource::ReportVisibility(bool isVisible)
{
    if (scan)
        runManager.SetScanSourceVisible(GetSourceNumber(), isVisible);
    else
        runManager.SetSignalSourceVisible(GetSourceNumber(), isVisible);
}

// Returns false without any change if the description marks the source as initially active, or if
// it would hide a storing source. The activation is read afresh, so a replaced description counts.
bool RawDataSource::SetVisible(bool isVisible)
{
    bool initiallyActive = false;
    int32_t receiver = -1;
    description->GetActivation(initiallyActive, receiver);
    if (initiallyActive)
        return false;
    if (storing && !isVisible)
        return false;
    // Compared before visible is overwritten, so the receiver hears about real changes only; -1
    // means there is no receiver.
    if (isVisible != visible && stopSourceReceiver != -1)
        OSUtil::Send(new RawDataStopSourceSignal(GetSourceNumber(), scan, isVisible), stopSourceReceiver);
    visible = isVisible;
    ReportVisibility(visible);
    return true;
}

void RawDataSource::Print(std::ostream& out) const { description->Print(out); }

bool RawDataSource::Accepts(const RawDataPoint& point, int64_t lastSeenTime, const TraceScope& scope) const
{
    const int64_t ticks = point.GetTicks();
    // Equidistant sources need strictly rising ticks, others may repeat a time. With 100 last
    // seen, a point at 100 is refused for the first kind and accepted for the second.
    const bool inOrder = description->IsEquidistant() ? ticks > lastSeenTime : ticks >= lastSeenTime;
    if (visible && inOrder && point.GetTimeStamp() != nullptr)
        return true;
    TRACE_STREAM(scope, 1,
                 "RawDataSourceRunData::processData -> ignore point: " << GetName() << " time: " << ticks
                                                                       << " LastSeenTime: " << lastSeenTime);
    return false;
}

void RawDataSource::SetLastPoint(RawDataPoint* point)
{
    // Monitors are told only when the first point arrives, after it is stored, because they skip
    // sources without one.
    const bool first = lastPoint == nullptr;
    lastPoint = point;
    if (!first)
        return;
    if (scan)
        manager.NotifyScanMonitors(GetSourceNumber());
    else
        manager.NotifySignalMonitors(GetSourceNumber());
}

void RawDataSource::CheckRunNotEnded(uint32_t runId, uint32_t lastEndedRun)
{
    // Run 0 is exempt. With 7 as the last ended run, 3 and 7 panic while 8 passes.
    if (runId != 0 && runId <= lastEndedRun)
        PANIC("data of already stopped run");
}

void RawDataSource::ReportRunEnded(uint32_t runId)
{
    if (scan)
        runManager.ScanSourceEnded(GetSourceNumber(), runId);
    else
        runManager.SignalSourceEnded(GetSourceNumber(), runId);
}

void RawDataSource::SwitchStoringOn()
{
    if (!visible)
    {
        PANIC("Not allowed for invisible source");
        return;
    }
    storing = true;
}

std::unique_ptr<RawDataInfo> RawDataSource::ReplaceDescription(std::unique_ptr<RawDataInfo> newDescription)
{
    // Keeps the current name unless the new description brings its own.
    if (!newDescription->IsNameModified())
        newDescription->SetName(description->GetName());
    // The old description goes to the caller, so it outlives the switch; get() is called before
    // the new owner is moved.
    std::unique_ptr<RawDataInfo> old = std::move(ownedDescription);
    description = newDescription.get();
    ownedDescription = std::move(newDescription);
    return old;
}
