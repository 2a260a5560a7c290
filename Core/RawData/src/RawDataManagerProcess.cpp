/*
 * Runs the process that stands between the raw-data sources and the users of their data.
 * sigHandler hands each signal to one handler: descriptions fill the two source maps, points pass
 * through their source and then to the open signal monitors, and start/stop records go to the run
 * manager, the sources and the monitors. A monitor unit is allocated, opened and closed by socket
 * and changes maps on the way. The run manager exists from init phase 1 to deinit phase 5, and
 * outside that time descriptions and start/stop records are dropped. The time base, taken once
 * from a description, turns the time offset into ticks.
 */
#include "RawDataManagerProcess.h"

#include "AllocCuSig.h"
#include "Assertion.h"
#include "CloseCuSig.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "Trace.h"
#include "OpenCuSig.h"
#include "RawDataCommandTables.h"
#include "RawDataEndSignal.h"
#include "RawDataPoint.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataRunManager.h"
#include "RawDataRunRecord.h"
#include "RawDataRunRecordBuffer.h"
#include "RawDataScanInfoSignal.h"
#include "RawDataScanMonCU.h"
#include "RawDataScanSignal.h"
#include "RawDataSigMonCU.h"
#include "RawDataStartStopSignal.h"
#include "RawDataTickOffsetSignal.h"
#include "RawDataTimeOffsetSignal.h"
#include "RawDataTimerTickSignal.h"
#include "RawDataTraceOutput.h"
#include "RegCuSig.h"
#include "RegisterListing.h"
#include "RegisterResultSourceSignal.h"
#include "RunTimer.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "TotabSignal.h"
#include "TraceScope.h"
#include "TraceServer.h"

#include <cmath>
#include <string>

namespace
{
TraceScope managerScope("RawDataManagerProcessTrace");

// The name has to match one that HandleAlloc compares, or requests for the unit go back
// unanswered.
void registerUnitType(const char* name, uint16_t bufferSize, int32_t owner, int32_t tavokPid)
{
    auto* registration = new RegCuSig();
    registration->setName(name);
    registration->setBuffers(10, bufferSize, 0, 0);
    registration->setOwnerPid(owner);
    OSUtil::Send(registration, tavokPid);
}

// Puts the source number into the panic text. The callers have their own way out after the call
// and do not count on it to end the thread.
void panicWithNumber(const char* text, uint32_t number)
{
    PANIC((std::string(text) + std::to_string(number)).c_str());
}

// The run timer's head start in minutes reaches the manager as an offset in seconds.
void sendHeadStart(int32_t manager, const FixedPoint& minutes)
{
    OSUtil::Send(new RawDataTimeOffsetSignal(minutes, -60.0), manager);
}

// The object exists for its constructor alone, which runs during static initialisation and hands
// sendHeadStart to the run timer without a call from the manager.
const struct HeadStartSinkInstaller
{
    HeadStartSinkInstaller() { RunTimer::SetHeadStartSink(&sendHeadStart); }
} headStartSinkInstaller;

// The description a source sent, none when the signal holds no description.
std::unique_ptr<RawDataInfo> takeDescription(RawDataInfoSignal& signal)
{
    std::unique_ptr<RawDataItem> item = signal.TakeInfo();
    auto* info = dynamic_cast<RawDataInfo*>(item.get());
    if (info == nullptr)
        return nullptr;
    // Ownership is given up only after the cast has succeeded. An item of another type still
    // belongs to the unique pointer and is deleted on the early return.
    item.release();
    return std::unique_ptr<RawDataInfo>(info);
}

// Works like takeDescription: a time stamp that is no run record is deleted and null returned,
// which the callers must test for.
std::unique_ptr<RawDataRunRecord> takeRunRecord(RawDataTimedSignal& signal)
{
    std::unique_ptr<RawDataTimeStamp> stamp = signal.TakeTimeStamp();
    auto* record = dynamic_cast<RawDataRunRecord*>(stamp.get());
    if (record == nullptr)
        return nullptr;
    stamp.release();
    return std::unique_ptr<RawDataRunRecord>(record);
}
}  // namespace

RawDataManagerProcess::RawDataManagerProcess(bool scanSupport)
    : AppProcess("RawDataManagerProcess", PRIORITY, STACK_SIZE, 1), scanSupport(scanSupport)
{
}

RawDataManagerProcess::~RawDataManagerProcess()
{
    // The handlers touch the members: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    openSignalMonitors.clear();
    allocatedSignalMonitors.clear();
    openScanMonitors.clear();
    allocatedScanMonitors.clear();
    signalSources.clear();
    scanSources.clear();
}

// The first cast that fits decides, and that handler takes over the signal together with the duty
// to free or return it. What fits none goes to the base class.
void RawDataManagerProcess::sigHandler(SigBase* signal)
{
    if (auto* alloc = signalCast<AllocCuSig>(signal))
        HandleAlloc(alloc);
    else if (auto* open = signalCast<OpenCuSig>(signal))
        HandleOpen(open);
    else if (auto* close = signalCast<CloseCuSig>(signal))
        HandleClose(close);
    else if (auto* unit = signalCast<TavokSig>(signal))
    {
        // Only open monitors are searched. A signal for a unit that is allocated but not yet open,
        // or already closed, is freed.
        auto monitor = openSignalMonitors.find(unit->getSid());
        auto scanMonitor = openScanMonitors.find(unit->getSid());
        if (monitor != openSignalMonitors.end())
            monitor->second->ReceiveTavokSig(unit);
        else if (scanMonitor != openScanMonitors.end())
            scanMonitor->second->ReceiveTavokSig(unit);
        else
            signal->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        HandleCommand(command);
    else if (auto* boundary = signalCast<RawDataStartStopSignal>(signal))
        HandleStartStop(boundary);
    else if (auto* points = signalCast<RawDataPointSignal>(signal))
        HandlePoints(points, false);
    else if (auto* scans = signalCast<RawDataScanSignal>(signal))
        HandlePoints(scans, true);
    else if (auto* info = signalCast<RawDataPointInfoSignal>(signal))
        HandleSignalInfo(info);
    else if (auto* scanInfo = signalCast<RawDataScanInfoSignal>(signal))
        HandleScanInfo(scanInfo);
    else if (auto* tick = signalCast<RawDataTimerTickSignal>(signal))
        HandleTick(tick);
    else if (auto* end = signalCast<RawDataEndSignal>(signal))
        HandleEnd(end);
    else if (auto* list = signalCast<ListSignal>(signal))
        HandleList(list);
    else if (auto* offset = signalCast<RawDataTimeOffsetSignal>(signal))
        HandleTimeOffset(offset);
    else
        handleSystemSignal(signal);
}

// Phase 1 collects the process ids that phase 2 sends to, so the two cannot be swapped. The base
// class sees the signal in every phase, after the work done here.
void RawDataManagerProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        resultProcess = signal->getPid("ResultDataSignalProcess");
        tavokPid = signal->getPid("Tavok");
        parserPid = signal->getPid("Parser");
        timerPid = signal->getPid("RawDataTimerProcess");
        runManager = std::make_unique<RawDataRunManager>(resultProcess);
        registerUnitType("RDSIGMON", 1024, GetPid(), tavokPid);
        // HandleAlloc tests the same flag, so without scan support this kind of unit is neither
        // registered nor allocated.
        if (scanSupport)
            registerUnitType("RDSCANMON", 4380, GetPid(), tavokPid);
    }
    else if (signal->getPhase() == 2)
    {
        OSUtil::Send(new RegisterResultSourceSignal("RAWD", 4380), resultProcess);
        RegisterRawDataCommandTables(scanSupport);
        RegisterListing(GetPid(), "TPINFOS", false);
        RegisterListing(GetPid(), "TPLIST", false);
        // The trace output is complete before the server learns of it. The server gets a plain
        // pointer, and the ownership stays with this member.
        traceOutput = std::make_unique<RawDataTraceOutput>(GetPid(), timerPid);
        TraceServer::SetAsyncReceiver(traceOutput.get());
    }
    AppProcess::DefaultInitHandler(signal);
}

void RawDataManagerProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        // From here on descriptions and start/stop signals are taken and dropped, since their
        // handlers test for the run manager.
        runManager.reset();
        if (traceOutput)
        {
            TraceServer::ClearAsyncReceiver();
            // A line on its way from another thread may still reach the sink: it stays until the
            // process goes, taking no more lines.
            traceOutput->Disable();
        }
    }
    else if (signal->getPhase() == 6)
    {
        openSignalMonitors.clear();
        allocatedSignalMonitors.clear();
        openScanMonitors.clear();
        allocatedScanMonitors.clear();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Null for an unknown number. A hidden source is found like a visible one, and the map keeps the
// ownership.
RawDataSource* RawDataManagerProcess::FindSignalSource(uint16_t source) const
{
    auto found = signalSources.find(source);
    return found != signalSources.end() ? found->second.get() : nullptr;
}

RawDataSource* RawDataManagerProcess::FindScanSource(uint16_t source) const
{
    auto found = scanSources.find(source);
    return found != scanSources.end() ? found->second.get() : nullptr;
}

// The map is keyed by socket, so the controller has to be searched for. There is at most one
// match, because monitorAllowed admits one monitor of a kind per controller.
RawDataSigMonCU* RawDataManagerProcess::FindSignalMonitor(int32_t controllerId) const
{
    for (const auto& [socket, monitor] : openSignalMonitors)
    {
        if (monitor->getControllerId() == controllerId)
            return monitor.get();
    }
    return nullptr;
}

RawDataScanMonCU* RawDataManagerProcess::FindScanMonitor(int32_t controllerId) const
{
    for (const auto& [socket, monitor] : openScanMonitors)
    {
        if (monitor->getControllerId() == controllerId)
            return monitor.get();
    }
    return nullptr;
}

void RawDataManagerProcess::NotifySignalMonitors(uint16_t source)
{
    for (auto& [socket, monitor] : openSignalMonitors)
        monitor->SimpleInfoChanged(source);
}

void RawDataManagerProcess::NotifyScanMonitors(uint16_t source)
{
    for (auto& [socket, monitor] : openScanMonitors)
        monitor->SimpleInfoChanged(source);
}

namespace
{
// Whether one more monitor of the controller fits: fewer than the limit of its kind, none of the
// controller's yet.
template <class Map>
bool monitorAllowed(const Map& allocated, const Map& open, int32_t controllerId)
{
    // Allocated monitors count as well as open ones. Otherwise several requests arriving before
    // the first open could exceed the limit or give one controller two monitors.
    bool allowed = allocated.size() + open.size() < RawDataManagerProcess::MONITOR_LIMIT;
    for (const Map* map : {&allocated, &open})
    {
        for (const auto& [socket, monitor] : *map)
            allowed = allowed && monitor->getControllerId() != controllerId;
    }
    return allowed;
}

// Moves the allocated monitor of the socket to the open ones; false when there is none.
template <class Map>
bool openMonitor(Map& allocated, Map& open, uint32_t socket)
{
    auto found = allocated.find(socket);
    if (found == allocated.end())
        return false;
    // Refers to the monitor itself and not to the map entry, so it stays valid when the pointer
    // moves to the other map and the old entry is erased.
    auto& monitor = *found->second;
    open[found->first] = std::move(found->second);
    allocated.erase(found);
    // Called last, when a lookup among the open monitors already finds this one.
    monitor.onOpen();
    return true;
}

// Closes and deletes the monitor of the socket; false when the map has none.
template <class Map>
bool closeMonitor(Map& map, uint32_t socket)
{
    auto found = map.find(socket);
    if (found == map.end())
        return false;
    // Called while the monitor is still in its map. The erase after it destroys the monitor.
    found->second->onClose();
    map.erase(found);
    return true;
}
}  // namespace

// The request itself carries the answer: buffer sizes for a known kind, a rejection when the limit
// or the controller forbids another unit, and then its way back to the sender.
void RawDataManagerProcess::HandleAlloc(AllocCuSig* signal)
{
    const std::string& name = signal->getName();
    const int32_t controllerId = signal->getCid();
    const uint32_t socket = signal->getNewSid();
    bool allowed = true;
    if (name == "RDSIGMON")
    {
        allowed = monitorAllowed(allocatedSignalMonitors, openSignalMonitors, controllerId);
        if (allowed)
            allocatedSignalMonitors[socket] = std::make_unique<RawDataSigMonCU>(
                controllerId, socket, tavokPid, *this, MONITOR_RECORDS, MONITOR_SIGNALS, timeBase);
        // Filled in for a refused request too. Only reject() below marks the refusal.
        signal->setOutBufferSize(RawDataSigMonCU::BUFFER_SIZE);
    }
    else if (name == "RDSCANMON" && scanSupport)
    {
        allowed = monitorAllowed(allocatedScanMonitors, openScanMonitors, controllerId);
        if (allowed)
            allocatedScanMonitors[socket] =
                std::make_unique<RawDataScanMonCU>(controllerId, socket, tavokPid, *this, MONITOR_SIGNALS, timeBase);
        signal->setOutBufferSize(RawDataScanMonCU::BUFFER_SIZE);
    }
    else
    {
        // A name of neither kind goes back as it came, with no sizes set and no rejection.
        signal->ReturnToSender();
        return;
    }
    signal->setInBufferSize(0);
    if (!allowed)
        signal->reject();
    signal->ReturnToSender();
}

void RawDataManagerProcess::HandleOpen(OpenCuSig* signal)
{
    SignalHandle<OpenCuSig> held(signal);
    // The scan map is tried only when no signal monitor has the socket. A second open for the same
    // socket panics, because the first one moved the monitor out of the allocated map.
    if (!openMonitor(allocatedSignalMonitors, openSignalMonitors, signal->getSid()) &&
        !openMonitor(allocatedScanMonitors, openScanMonitors, signal->getSid()))
        PANIC("Open for unknown socket");
}

void RawDataManagerProcess::HandleClose(CloseCuSig* signal)
{
    SignalHandle<CloseCuSig> held(signal);
    const uint32_t socket = signal->getSid();
    // The search ends at the first map that has the socket. The allocated maps are included, so a
    // unit can be closed that was never opened.
    if (!closeMonitor(openSignalMonitors, socket) && !closeMonitor(openScanMonitors, socket) &&
        !closeMonitor(allocatedSignalMonitors, socket) && !closeMonitor(allocatedScanMonitors, socket))
        PANIC("Close for unknown socket");
}

// Callers test timeBaseSet first, so the first suitable description decides and later ones leave
// the time base alone.
void RawDataManagerProcess::TakeTimeBase(const Rational& value)
{
    timeBase = value;
    if (runManager)
        runManager->SetTimeBase(value);
    timeBaseSet = true;
}

void RawDataManagerProcess::SendTickOffset()
{
    const double seconds = timeBase.ToDouble();
    // floor() rounds towards minus infinity: an offset of -1 s at 0.4 s per tick is -2.5 and gives
    // -3, where a plain cast would give -2. A time base of 0 gives 0 ticks instead of a division
    // by zero.
    const auto ticks = static_cast<int64_t>(std::floor(seconds != 0.0 ? timeOffset / seconds : 0.0));
    OSUtil::Send(new RawDataTickOffsetSignal(ticks), timerPid);
}

void RawDataManagerProcess::HandleSignalInfo(RawDataInfoSignal* signal)
{
    SignalHandle<RawDataInfoSignal> held(signal);
    std::unique_ptr<RawDataInfo> description = takeDescription(*signal);
    if (!description || !runManager)
        return;
    // A description that is not equidistant is still entered below but leaves the time base open
    // for a later one.
    if (!timeBaseSet && description->IsEquidistant())
    {
        TakeTimeBase(description->GetTimeBase());
        // An offset that arrived before the time base could not be converted properly, so it is
        // sent again now.
        SendTickOffset();
    }
    // Read before the description is moved away, as the pointer is empty after the call.
    const uint16_t number = description->GetSourceNumber();
    // True only when a known source got its details. The monitors are not told of a source that
    // has just been created.
    if (EnterDescription(false, std::move(description), "RawData for unknown signal source ",
                         "RawData: duplicate source number "))
    {
        for (auto& [socket, monitor] : openSignalMonitors)
            monitor->InfoChanged(number);
    }
}

void RawDataManagerProcess::HandleScanInfo(RawDataInfoSignal* signal)
{
    SignalHandle<RawDataInfoSignal> held(signal);
    std::unique_ptr<RawDataInfo> description = takeDescription(*signal);
    if (!description || !runManager)
        return;
    if (!timeBaseSet)
        TakeTimeBase(description->GetTimeBase());
    const uint16_t number = description->GetSourceNumber();
    if (EnterDescription(true, std::move(description), "RawData: Unregistered scan source ",
                         "RawData: Duplicate scan source "))
    {
        for (auto& [socket, monitor] : openScanMonitors)
            monitor->InfoChanged(number);
    }
}

// A source takes two steps: a description with a name creates it, and later ones without a name
// update it. For number 7, the named one creates the source and returns false, an unnamed one then
// sets the info and returns true, and a second named one panics as a duplicate. An unnamed one for
// an unknown number panics too.
bool RawDataManagerProcess::EnterDescription(bool scan, std::unique_ptr<RawDataInfo> description,
                                             const char* unknownText, const char* duplicateText)
{
    SourceMap& map = scan ? scanSources : signalSources;
    const uint16_t number = description->GetSourceNumber();
    auto found = map.find(number);
    if (found == map.end())
    {
        // Creating the source dereferences the run manager, which both callers have tested before.
        if (!description->IsNameSet())
            panicWithNumber(unknownText, number);
        else
            map[number] = RawDataSource::Create(scan, *this, *runManager, std::move(description));
        return false;
    }
    if (description->IsNameSet())
    {
        panicWithNumber(duplicateText, number);
        return false;
    }
    found->second->setInfo(std::move(description));
    return true;
}

// Each point goes to its source, and what the source hands back is collected and returned inside
// the same signal.
void RawDataManagerProcess::HandlePoints(RawDataDataSignal* signal, bool scan)
{
    SignalHandle<RawDataDataSignal> held(signal);
    const SourceMap& map = scan ? scanSources : signalSources;
    // The list is a member that lives on between calls. Clearing it removes what the swap at the
    // end of the previous call left in it.
    spentPoints.clear();
    while (std::unique_ptr<RawDataItem> item = signal->TakeFirstItem())
    {
        auto* point = dynamic_cast<RawDataPoint*>(item.get());
        // An item skipped here or for an unknown source is still owned by the unique pointer and
        // is deleted at the end of its round.
        if (point == nullptr)
            continue;
        auto found = map.find(point->GetSourceNumber());
        if (found == map.end())
        {
            panicWithNumber("RawData: Unknown signal source ", point->GetSourceNumber());
            continue;
        }
        // Ownership passes to the source only after all checks. The plain pointer stays behind for
        // the monitors, which may use it only if the point was accepted.
        item.release();
        bool accepted = false;
        std::unique_ptr<RawDataPoint> rest = found->second->processData(std::unique_ptr<RawDataPoint>(point), accepted);
        // An accepted point is the source's latest, which the source keeps while the monitors copy it.
        if (accepted && !scan)
        {
            for (auto& [socket, monitor] : openSignalMonitors)
                monitor->ReceivePoint(*point);
        }
        if (rest)
            spentPoints.push_back(std::move(rest));
    }
    signal->SwapItems(spentPoints);
    // The handle must let go first, because the signal leaves this process's hands here and must
    // not be released a second time.
    held.release()->ReturnOrFree();
}

void RawDataManagerProcess::HandleEnd(RawDataEndSignal* signal)
{
    SignalHandle<RawDataEndSignal> held(signal);
    // Signal and scan sources are numbered separately, so the same number can stand in both maps
    // and the kind has to be asked first.
    RawDataSource* source =
        signal->IsScan() ? FindScanSource(signal->GetSourceNumber()) : FindSignalSource(signal->GetSourceNumber());
    if (source == nullptr)
    {
        panicWithNumber("RawData: Unknown signal source ", signal->GetSourceNumber());
        return;
    }
    source->endRun(static_cast<uint32_t>(signal->GetValue()));
}

// A record whose run flag differs from the last one starts or stops a run. One with the same run
// flag can only be a change of the analysis flag or the delayed begin for the monitors; anything
// else panics.
void RawDataManagerProcess::HandleStartStop(RawDataStartStopSignal* signal)
{
    SignalHandle<RawDataStartStopSignal> held(signal);
    std::unique_ptr<RawDataRunRecord> record = takeRunRecord(*signal);
    if (!record || !runManager)
        return;
    if (record->runActive == lastRunFlag)
    {
        if (record->analysisActive != lastAnalysisFlag)
        {
            lastAnalysisFlag = record->analysisActive;
            auto buffer = std::make_unique<RawDataRunRecordBuffer>(RawDataRecordBuffer::SIGNAL_RECORD_SIZE);
            if (lastAnalysisFlag)
                runManager->AnalysisStart(*record, std::move(buffer));
            else
                runManager->AnalysisStop(*record, std::move(buffer));
        }
        else if (monitorStartPending && record->GetRunTicks() >= 0)
        {
            monitorStartPending = false;
            GiveMonitorsTheBoundary(*record);
        }
        else
            PANIC("RawData: unexpected start / stop signal");
        return;
    }
    lastRunFlag = record->runActive;
    // Negative run ticks hold the boundary back from the monitors. A start at tick -500 reaches
    // the run manager at once, but the monitors get theirs only with a later record at tick 0 or
    // above that has the same flags.
    if (record->GetRunTicks() < 0)
        monitorStartPending = true;
    else
        GiveMonitorsTheBoundary(*record);
    auto buffer = std::make_unique<RawDataRunRecordBuffer>(RawDataRecordBuffer::SIGNAL_RECORD_SIZE);
    if (lastRunFlag)
    {
        runManager->RunStart(*record, std::move(buffer), record->IsSimulation());
        return;
    }
    // The sources of both maps hear of the stop before the run manager does.
    for (auto& [number, source] : signalSources)
        source->runStopped(*record);
    for (auto& [number, source] : scanSources)
        source->runStopped(*record);
    runManager->RunStop(*record, std::move(buffer));
    // Null before init phase 2. The end goes out after the run manager has had its stop.
    if (traceOutput)
        traceOutput->SendEnd(static_cast<int32_t>(record->GetRunId()));
    // A run can stop before its delayed begin was given out, and a stop record with negative ticks
    // sets the flag itself. Clearing it keeps a later record from being taken for that begin.
    monitorStartPending = false;
}

void RawDataManagerProcess::GiveMonitorsTheBoundary(const RawDataRunRecord& record)
{
    for (auto& [socket, monitor] : openSignalMonitors)
        monitor->SendStartStopRecord(record);
    for (auto& [socket, monitor] : openScanMonitors)
        monitor->SetStartStop(record);
}

void RawDataManagerProcess::HandleTick(RawDataTimerTickSignal* signal)
{
    SignalHandle<RawDataTimerTickSignal> held(signal);
    TRACE_STREAM(managerScope, 1, "received TimerTick");
    std::unique_ptr<RawDataRunRecord> record = takeRunRecord(*signal);
    // The monitors need the record and are left out when the signal has none. The signal sources
    // get their tick in either case, after the monitors.
    if (record)
    {
        for (auto& [socket, monitor] : openSignalMonitors)
            monitor->ExecuteMonitor(*record);
        for (auto& [socket, monitor] : openScanMonitors)
            monitor->ExecuteMonitor(*record);
    }
    for (auto& [number, source] : signalSources)
        source->tick();
}

void RawDataManagerProcess::HandleTimeOffset(RawDataTimeOffsetSignal* signal)
{
    SignalHandle<RawDataTimeOffsetSignal> held(signal);
    // Kept as well as sent, so that HandleSignalInfo can have it converted again once the time
    // base is known.
    timeOffset = signal->GetSeconds();
    SendTickOffset();
}
