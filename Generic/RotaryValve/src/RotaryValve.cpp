/*
 * Runs one rotary valve as a process with its own thread and turns the signals it receives into
 * calls on a mode object that does the switching. The constructor creates and starts the companion
 * processes, and the init phases then collect process ids, register commands and load the stored
 * path map. While the mode exists, sigHandler dispatches by signal type. Once deinit phase 6 has
 * dropped the mode, takenDownHandler refuses or ends what still arrives. Completion signals of
 * running waits are kept in members until the wait ends, by expiry, abort or run stop.
 */
#include "RotaryValve.h"

#include "AbortSignal.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "GPInfoSignal.h"
#include "CanSlaveValveService.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterHandler.h"
#include "ParameterRegistrationSignals.h"
#include "CanSlaveValveSignal.h"
#include "ParkadeSignal.h"
#include "PositionClusterClient.h"
#include "PositionClusterServer.h"
#include "PositionClusterClientSignal.h"
#include "PositionClusterServerSignal.h"
#include "RemoteTorvilanCommandSig.h"
#include "PressureLimitCluster.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "RawDataTimeStamp.h"
#include "RawDataVariantSource.h"
#include "RotaryValveClientRegSig.h"
#include "RotaryValveCommandTable.h"
#include "RotaryValveEventControl.h"
#include "RotaryValveModeDummy.h"
#include "RotaryValveTrace.h"
#include "RotaryValveTriggers.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceFunction.h"
#include "ValveTagSignal.h"

TraceScope rotaryValveTrace("RotaryValve");

namespace
{
TraceScope& scope = rotaryValveTrace;

// These tables are indexed directly with the valve index, so a valve can only be built with 0, 1
// or 2.
constexpr const char* TAG_HANDLERS[] = {"ValveTagHandler", "ValveTagHandler1", "ValveTagHandler2"};
constexpr const char* SWITCH_LOGS[] = {"VLSW", "VLSW1", "VLSW2"};
constexpr const char* OFFSET_LOGS[] = {"VLIO", "VLIO1", "VLIO2"};
constexpr const char* TORVILAN_REMOTE_SERVICE = "TorvilanRemoteService";
constexpr uint32_t PART_NUMBER_LENGTH = 9;

// Only the "none present" line is traced here. A valve that is found gets a GPInfoSignal and
// traces its state from its own thread in sigHandler, so its line may appear after this function
// has returned.
void dumpValves()
{
    bool found = false;
    for (int32_t v = 0; v < 3; ++v)
    {
        const char* name = RotaryValveCommandTable::valveProcessName(v);
        int32_t pid = -1;
        // The pid is preset to -1, so a hit counts only when the hunt succeeds and has also filled
        // in a process id.
        if (OSUtil::Hunt(name, 0, &pid, nullptr) && pid != -1)
        {
            found = true;
            OSUtil::Send(new GPInfoSignal(0, 0, ""), pid);
        }
    }
    if (!found)
        TRACE_STREAM(scope, 1, "No rotary valve present.");
}

const TraceFunction dumpFunction(
    [](StringTokenizer&) {
        dumpValves();
        return 0;
    },
    "RotaryValveDump() - lists all rotary valves with current status");
}  // namespace

// The process ids of the companions are not known yet; init phase 1 looks them up and gives them
// to the mode. A canSlaveProxyPid of -1 means that the proxy is found by name in that phase.
RotaryValve::RotaryValve(int32_t valveIndex, int32_t positionEvent, int32_t switchError, int32_t initError,
                         uint8_t canSlaveGroup, uint16_t rawDataSource, Rational rawDataRatio, int32_t canSlaveProxyPid)
    : AppProcess(RotaryValveCommandTable::valveProcessName(valveIndex), PRIORITY, STACK_SIZE, 1),
      valveIndex(valveIndex),
      canSlaveGroup(canSlaveGroup),
      rawDataSource(rawDataSource),
      rawDataRatio(rawDataRatio),
      canSlaveProxyOverride(canSlaveProxyPid),
      eventControl(std::make_unique<RotaryValveEventControl>()),
      pressureTable(std::make_unique<PressureLimitTable>(valveIndex))
{
    pressureLimitCluster = std::make_unique<PressureLimitCluster>(valveIndex);
    pressureLimitCluster->Start();
    positionClusterServer = std::make_unique<PositionClusterServer>(valveIndex);
    positionClusterServer->Start();
    positionClusterClient = std::make_unique<PositionClusterClient>(valveIndex);
    positionClusterClient->Start();
    // Index 2 runs without this service. Its pointer stays null, which is why init phase 1 skips
    // the lookup and the destructor tests each companion before killing it.
    if (valveIndex != 2)
    {
        canSlaveValveService = std::make_unique<CanSlaveValveService>(valveIndex);
        canSlaveValveService->Start();
    }
    RotaryValveMode::EventIds ids;
    ids.positionEvent = positionEvent;
    ids.switchError = switchError;
    ids.initError = initError;
    ids.resetDoneTrigger = trigger(RotaryValveTriggers::RESET_DONE);
    ids.initDoneTrigger = trigger(RotaryValveTriggers::INIT_DONE);
    ids.initErrorTrigger = trigger(RotaryValveTriggers::INIT_ERROR);
    // The mode gets a plain pointer to the pressure table, which the valve owns, so the table has
    // to outlive the mode. The destructor keeps to this by resetting the mode explicitly, before
    // the members are destroyed.
    mode = std::make_unique<RotaryValveModeDummy>(GetName(), canSlaveGroup, ids, pressureTable.get());
}

RotaryValve::~RotaryValve()
{
    // The valve's own thread ends before its members go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
    // All companions are ended before the first of their objects is destroyed, so no companion
    // thread still runs while another one's object goes away. The null entry is the service that
    // index 2 does not have.
    for (AppProcess* companion : std::initializer_list<AppProcess*>{
             pressureLimitCluster.get(), canSlaveValveService.get(), positionClusterServer.get(),
             positionClusterClient.get()})
    {
        if (companion != nullptr)
            (void)OSUtil::KillProcess(companion->GetPid(), OSUtil::WAIT_INFINITE);  // no time limit
    }
    pressureLimitCluster.reset();
    canSlaveValveService.reset();
    positionClusterServer.reset();
    positionClusterClient.reset();
    mode.reset();
    // Completion signals still kept here are freed and not sent. The regular ends, endProgramWait
    // and releaseWst, send the signal and clear the pointer, so a signal is never both sent and
    // freed.
    SignalFree()(injection.kept);
    SignalFree()(load.kept);
    SignalFree()(keptWst);
}

void RotaryValve::setPositionClusterClientParams(int32_t a, int32_t b, int32_t c, int32_t d)
{
    positionClusterClient->setClusterEventIds(a, b, c, d);
}

void RotaryValve::setPressureLimitClusterParams(int32_t a, int32_t b, int32_t c, int32_t d)
{
    pressureLimitCluster->setEventControllerParameters(a, b, c, d);
}

// Unlike the other setters, this one also passes the valve index on to the event control.
void RotaryValve::setEventControlIds(int32_t a, int32_t b, int32_t c, int32_t d)
{
    eventControl->setRemoteIds(valveIndex, a, b, c, d);
}

void RotaryValve::setEventControlParamsA(int32_t a, int32_t b, int32_t c, int32_t d)
{
    eventControl->setMissingIds(a, b, c, d);
}

void RotaryValve::setEventControlParamsB(int32_t a, int32_t b, int32_t c)
{
    eventControl->setWaitIds(a, b, c);
}

void RotaryValve::setEventControlParamsC(int32_t a, int32_t b, int32_t c)
{
    eventControl->setFailedIds(a, b, c);
}

// Phase 1 finds the partners and registers the parameters, phase 2 sets up logs, syntax, events
// and storage, and phase 6 loads the path map. Every phase, also those without work here, ends in
// the base class handler, which receives the signal last.
void RotaryValve::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
    {
        if (valveIndex != 2)
            canSlaveValveServicePid = signal->getPid(CanSlaveValveService::processName(valveIndex), true);
        torvilanRemoteServicePid = signal->getPid(TORVILAN_REMOTE_SERVICE, true);
        positionClusterServerPid = signal->getPid(PositionClusterServer::processName(valveIndex));
        positionClusterClientPid = signal->getPid(PositionClusterClient::processName(valveIndex));
        valveTagHandlerPid = signal->getPid(TAG_HANDLERS[valveIndex]);
        parserPid = signal->getPid("Parser");
        parkadePid = signal->getPid("Parkade");
        // With an override of 57, for example, 57 is used as it is and no lookup by name takes
        // place.
        canSlaveProxyPid = canSlaveProxyOverride != -1 ? canSlaveProxyOverride : signal->getPid("CanSlaveProxy");
        const int32_t clusterPid = signal->getPid(PressureLimitCluster::processName(valveIndex));
        // This has to follow the lookups above, since the ids are passed as they stand at this
        // moment.
        mode->setProcessIds(canSlaveProxyPid, clusterPid, canSlaveValveServicePid, positionClusterServerPid,
                            positionClusterClientPid);
        RotaryValveCommandTable::registerValveParameters(valveIndex, GetName().c_str());
        break;
    }
    case 2:
    {
        // The valve owns both logs. The mode only gets a plain pointer to the switch log, whose
        // first entry is a text line naming the columns of the number pairs that follow.
        switchLog = std::make_unique<DiagBuffer>(SWITCH_LOGS[valveIndex], "%d, %d", DIAG_RAM, 500, 0, 4);
        switchLog->enter("%s", "SwitchCount, Pos/SwitchTime");
        mode->setSwitchCountLog(switchLog.get());
        indexOffsetLog = std::make_unique<DiagBuffer>(OFFSET_LOGS[valveIndex], "%d", DIAG_RAM, 50, 0, 4);
        indexOffsetLog->enter("%s", "IndexOffset");
        RotaryValveCommandTable::registerSyntaxList(valveIndex);
        const int32_t runTimer = signal->getPid("RunTimer", true);
        OSUtil::Send(new RunTimerRegisterSignal(0, true, true), runTimer);
        OSUtil::Send(new RunTimerRegisterSignal(1, true, true), runTimer);
        eventControl->defineRotaryValveEvents(valveIndex, signal->getPid("EventController"));
        NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
        const uint8_t noPart[PART_NUMBER_LENGTH] = {};
        partNumberBlock = nvram->allocate(GetName() + "PartNumber", PART_NUMBER_LENGTH, noPart,
                                          NVRAMHandler::CLASS_POWER_FAIL);
        const int32_t timerPid = signal->getPid("RawDataTimerProcess", true);
        const int32_t managerPid = signal->getPid("RawDataManagerProcess", true);
        // Switch records need both raw data processes. If either is missing, no source is created,
        // the mode is given no sink, and the valve works on without recording.
        if (timerPid != -1 && managerPid != -1)
        {
            rawData = std::make_unique<RawDataVariantSource>(rawDataSource, GetName(), timerPid, managerPid,
                                                             rawDataRatio, -1);
            mode->setSwitchRecordSink(rawData.get(), valveIndex);
        }
        // The image array serves as the default content of the block here and as the read buffer
        // in phase 6, so the allocation must come first.
        pathMapBlock = nvram->allocate(GetName() + "PathMap", static_cast<uint32_t>(pathMapImage.size()),
                                       pathMapImage.data(), NVRAMHandler::CLASS_IMMEDIATE);
        break;
    }
    case 6:
    {
        // The block's memory handler starts its memory in phase 5, in whatever order the processes of
        // the block take that phase: the path map is read in the next one.
        (void)NVRAMHandler::instanceForCore()->read(pathMapBlock, pathMapImage.data(),
                                                    static_cast<uint32_t>(pathMapImage.size()));
        // The map is held in three forms: the stored image, the text that answers the COPA:MAP
        // query, and the map that the mode works with.
        const ValvePathMap::Map map = ValvePathMap::fromImage(pathMapImage);
        pathMapText = ValvePathMap::toText(map);
        (void)mode->setPathMap(map);
        EventController::sendTrigger(trigger(RotaryValveTriggers::UNLOCK));
        ParameterHandler::manageParameters("ar", {RotaryValveCommandTable::positionParameter(valveIndex)});
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

// Phase 5 withdraws the parameters registered in init phase 1, under the same owner name. Phase 6
// then takes the mode and all it worked with away.
void RotaryValve::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        RotaryValveCommandTable::unregisterValveParameters(valveIndex, GetName().c_str());
    else if (signal->getPhase() == 6)
    {
        // From here on the valve has no mode: sigHandler ends what still reaches it.
        mode.reset();
        heldTag.reset();
        heldCanSlave.reset();
        heldPosition.reset();
        rawData.reset();
        // Ending the timers here keeps the waits from running on without a mode. Their completion
        // signals are not sent at this point; they stay kept until the destructor frees them.
        OSUtil::KillTimer(injection.timer);
        OSUtil::KillTimer(load.timer);
        OSUtil::KillTimer(wstTimer);
        injection.timer = load.timer = wstTimer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void RotaryValve::takenDownHandler(SigBase* signal)
{
    // The run timer keeps the valve among its registrants, and the bus, the drive and the companions still
    // send while the core ends: a command or a verification is refused, every other signal but the
    // system's is ended (which finalises a run-timer notification).
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        // The command is answered, not just freed, so that its sender gets a refusal back.
        command->setAck(0);
        command->ReturnToSender();
    }
    else if (auto* verification = signalCast<VerifySig>(signal))
    {
        if (TotabSignal* examined = verification->getExamined())
            examined->setAck(0);
        verification->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

// An abort during a program wait moves the valve on to the program's second position. With VINJ
// 1,0.5,2 aborted 0.2 s into the wait, the timer is ended, the kept signal is sent and position 2
// is requested. Programs that are not waiting cause no move. The literals 0 and 1 are the values
// of TIMER_VINJ and TIMER_VLOD.
void RotaryValve::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr && mode != nullptr)
    {
        endProgramWait(injection, 0, true);
        endProgramWait(load, 1, true);
        releaseWst();
    }
    AppProcess::DefaultAbortHandler(signal);
}

// The first matching type wins, and each signal must be ended exactly once. Some branches free or
// finalise it themselves; others leave that to the method they call, as handleCommand and verify
// do by returning it to the sender.
void RotaryValve::sigHandler(SigBase* signal)
{
    if (mode == nullptr)
    {
        takenDownHandler(signal);
        return;
    }
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        TRACE_STREAM(scope, 1, GetName() << " receives CanSlaveAppConSig");
        // The connection and the valve tag may arrive in either order, so each of the two branches
        // records its part and then tries the startup.
        connectionSeen = true;
        signal->free();
        runStartupIfReady();
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        onDriveMessage(*message);
        message->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        onEvent(*event);
        event->free();
    }
    else if (auto* analysisStart = signalCast<RunTimerAnalysisStartSignal>(signal))
    {
        // The count is cleared first, so that a switch made on the way to the start position
        // belongs to the new analysis. The notification is finalised only after the mode has been
        // told.
        mode->clearSwitchCount();
        mode->startAnalysis(analysisStartPosition);
        analysisStart->Finalize();
    }
    else if (auto* runStart = signalCast<RunTimerRunStartSignal>(signal))
    {
        // Any sync mode other than 0 overrides the run start position: with RPOS 3 and TOSY 1 the
        // mode receives 0, not 3.
        mode->startRun(syncMode != 0 ? 0 : runStartPosition);
        runStart->Finalize();
    }
    else if (auto* runStop = signalCast<RunTimerRunStopSignal>(signal))
    {
        int8_t v = runStopPosition;
        // A run stop position other than 0 takes precedence. Otherwise sync modes 1 and 2 select
        // position 1 or 2, provided the valve has that many: sync mode 2 gives 2 on a six-position
        // valve, but 0 on one with a single position.
        if (v == 0)
        {
            const uint8_t count = mode->getPositionCount();
            v = syncMode == 1 && count >= 1 ? 1 : syncMode == 2 && count >= 2 ? 2 : 0;
        }
        mode->stopRun(v);
        // A switch wait still pending would otherwise hold its completion signal beyond the end of
        // the run.
        releaseWst();
        runStop->Finalize();
    }
    else if (auto* analysisStop = signalCast<RunTimerAnalysisStopSignal>(signal))
    {
        mode->stopAnalysis(analysisStopPosition);
        analysisStop->Finalize();
    }
    else if (auto* tag = signalCast<ValveTagSignal>(signal))
    {
        TRACE_STREAM(scope, 1, GetName() << " receives ValveTagSignal");
        // The first tag is held and owned by the valve; further tags are freed for as long as it
        // is held.
        if (heldTag == nullptr)
            heldTag.reset(tag);
        else
            tag->free();
        runStartupIfReady();
    }
    else if (signalCast<PressureLimitSignal>(signal) != nullptr)
    {
        // Only the arrival of the reply counts; nothing is read from the signal, so it can be
        // freed first.
        signal->free();
        mode->receivePressureLimitReply();
    }
    else if (auto* verification = signalCast<VerifySig>(signal))
        verify(*verification);
    else if (auto* torvilan = signalCast<RemoteTorvilanCommandSig>(signal))
        onTorvilanRequest(torvilan);
    else if (auto* canSlave = signalCast<CanSlaveValveSignal>(signal))
        onCanSlaveSignal(canSlave);
    else if (auto* server = signalCast<PositionClusterServerSignal>(signal))
        onPositionServerSignal(server);
    else if (auto* client = signalCast<PositionClusterClientSignal>(signal))
        onClusterClient(*client);
    else if (auto* parking = signalCast<ParkadeSignal>(signal))
    {
        // The position is cut to a whole number and compared as a 32-bit value before it is
        // narrowed to 8 bits. On a six-position valve 4 is followed and 7 is ignored, and outside
        // sync mode 3 every parking position is ignored.
        const int32_t count = mode->getPositionCount();
        const auto position = static_cast<int32_t>(parking->getPosition());
        if (syncMode == 3 && position >= -count && position <= count)
            mode->receiveTimeTableCommand(static_cast<int8_t>(position));
        parking->free();
    }
    else if (signalCast<RotaryValveClientRegSig>(signal) != nullptr)
    {
        // The sender has to be read before the signal is freed.
        mode->addInfoReceiver(signal->getSender());
        signal->free();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        onTimer(*expiry);
        expiry->free();
    }
    else if (signalCast<GPInfoSignal>(signal) != nullptr)
    {
        // This is the receiving end of the dump function above, answered by a trace line.
        TRACE_STREAM(scope, 1, GetName() << ": " << mode->getStateText());
        signal->free();
    }
    else
        handleSystemSignal(signal);
}
