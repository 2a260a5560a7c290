#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "AppProcess.h"
#include "RawDataSource.h"
#include "Rational.h"

class AllocCuSig;
class CloseCuSig;
class ListSignal;
class OpenCuSig;
class RawDataDataSignal;
class RawDataEndSignal;
class RawDataInfoSignal;
class RawDataRunManager;
class RawDataRunRecord;
class RawDataScanMonCU;
class RawDataSigMonCU;
class RawDataStartStopSignal;
class RawDataTimeOffsetSignal;
class RawDataTimerTickSignal;
class RawDataTraceOutput;
class TotabSignal;

// The raw-data manager of a block, the process "RawDataManagerProcess": the hub of raw data. Every
// source describes itself to it and sends it its points through the timer; it keeps one source object
// per source, hands each point to it, passes run and analysis boundaries to the run manager, answers the
// "RAWD" commands and lists, and takes the block's asynchronous trace lines as source 9003 "Trace
// Output". Controllers watch the signal sources live through its "RDSIGMON" units and one scan source
// each through its "RDSCANMON" units.
//
// Runs on its own thread; the source objects and the run manager are called on it only.
class RawDataManagerProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint16_t TRACE_OUTPUT_SOURCE = 9003;
    // Monitor units of a kind, allocated and open together, and the pools of a signal monitor.
    static constexpr size_t MONITOR_LIMIT = 3;
    static constexpr uint32_t MONITOR_RECORDS = 200;
    static constexpr uint32_t MONITOR_SIGNALS = 10;

    using SourceMap = std::map<uint16_t, std::unique_ptr<RawDataSource>>;

    explicit RawDataManagerProcess(bool scanSupport = true);
    ~RawDataManagerProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    RawDataSource* FindSignalSource(uint16_t source) const;
    RawDataSource* FindScanSource(uint16_t source) const;
    const SourceMap& GetSignalSources() const { return signalSources; }
    const SourceMap& GetScanSources() const { return scanSources; }
    // The run manager, none outside INIT phase 1 to DEINIT phase 5.
    RawDataRunManager* GetRunManager() const { return runManager.get(); }
    const std::set<uint16_t>& GetAuxSources() const { return auxSources; }

    // A source delivered its first point: the open signal (scan) monitors learn it.
    void NotifySignalMonitors(uint16_t source);
    void NotifyScanMonitors(uint16_t source);

private:
    void HandleAlloc(AllocCuSig* signal);
    void HandleOpen(OpenCuSig* signal);
    void HandleClose(CloseCuSig* signal);
    void HandleStartStop(RawDataStartStopSignal* signal);
    void HandlePoints(RawDataDataSignal* signal, bool scan);
    void HandleSignalInfo(RawDataInfoSignal* signal);
    void HandleScanInfo(RawDataInfoSignal* signal);
    void HandleTick(RawDataTimerTickSignal* signal);
    // A run start or stop for every open monitor.
    void GiveMonitorsTheBoundary(const RawDataRunRecord& record);
    void HandleEnd(RawDataEndSignal* signal);
    void HandleTimeOffset(RawDataTimeOffsetSignal* signal);
    // A new source (a named description) or a new description of a known source (a renamed one);
    // true for the latter. Anything else is reported with the texts.
    bool EnterDescription(bool scan, std::unique_ptr<RawDataInfo> description, const char* unknownText,
                          const char* duplicateText);
    // Takes the time base of the first description that gives it.
    void TakeTimeBase(const Rational& value);
    // Ticks of the time offset at the current time base, to the timer.
    void SendTickOffset();

    // The commands and lists (RawDataManagerCommands.cpp).
    void HandleCommand(TotabSignal* signal);
    void HandleList(ListSignal* signal);
    void AnswerQuery(TotabSignal& signal, const SourceMap& map, int32_t token);
    void SwitchStoring(TotabSignal& signal, const SourceMap& map, int32_t token);
    void SwitchAux(TotabSignal& signal, int32_t token);
    void SwitchVisibility(TotabSignal& signal, SourceMap& map);
    void ListSources(ListSignal& list, const char* title, const SourceMap& map) const;

    // The open signal (scan) monitor of the controller, or null.
    RawDataSigMonCU* FindSignalMonitor(int32_t controllerId) const;
    RawDataScanMonCU* FindScanMonitor(int32_t controllerId) const;

    using SigMonMap = std::map<uint32_t, std::unique_ptr<RawDataSigMonCU>>;
    using ScanMonMap = std::map<uint32_t, std::unique_ptr<RawDataScanMonCU>>;

    SigMonMap allocatedSignalMonitors;
    SigMonMap openSignalMonitors;
    ScanMonMap allocatedScanMonitors;
    ScanMonMap openScanMonitors;
    bool scanSupport;
    int32_t resultProcess = -1;
    int32_t tavokPid = -1;
    int32_t parserPid = -1;
    int32_t timerPid = -1;
    SourceMap signalSources;
    SourceMap scanSources;
    std::unique_ptr<RawDataRunManager> runManager;
    bool lastRunFlag = false;
    bool lastAnalysisFlag = false;
    Rational timeBase{1, 1};
    bool timeBaseSet = false;
    std::set<uint16_t> auxSources;
    double timeOffset = 0.0;
    bool monitorStartPending = false;
    std::unique_ptr<RawDataTraceOutput> traceOutput;
    // The points a data signal takes back to its sender; its storage goes from signal to signal.
    std::vector<std::unique_ptr<RawDataItem>> spentPoints;
};
