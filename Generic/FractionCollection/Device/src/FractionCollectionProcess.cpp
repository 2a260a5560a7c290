/*
 * Runs the fraction-collection device of one block in a process of its own and turns incoming
 * signals into calls on that device. The device and its command handler are created on the
 * process's own thread, set up in numbered init phases, and destroyed when the thread ends. Until
 * phase 6 a signal filter holds back configuration and remote connections. After that,
 * sigHandler() offers a signal to a chain of route methods, of which the first to return true has
 * dealt with it, including its release. Other code finds the process through a table keyed by
 * block and guarded by a mutex.
 */
#include "FractionCollectionProcess.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "Cosy.h"
#include "DeInitSignal.h"
#include "DeviceFractionCollection.h"
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "FCClusterBroadcastSig.h"
#include "FCClusterIncrementFractionCounterSig.h"
#include "FCClusterOverfillFromOtherMemberSig.h"
#include "FCClusterRemoteSig.h"
#include "FCClusterRinseNeedleProcedureSig.h"
#include "FCClusterSetErrorOnBeginOfNextFractionSig.h"
#include "FCClusterThisMemberBecameActiveSig.h"
#include "FCClusterValveSetPositionSig.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionCollectionCommands.h"
#include "FractionCollectionExternalTriggerSource.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionCollectionPurgeSig.h"
#include "FractionCollectionSequencerLists.h"
#include "FractionCollectionStateMachines.h"
#include "FractionCollectionTextSig.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "FractionTriggerSignal.h"
#include "GenericUtils.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "SignalType.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterRegistrationSignals.h"
#include "PeakDetEventSig.h"
#include "PeakDet_2EventSig.h"
#include "RawDataStartStopSignal.h"
#include "RawDataTimeStampSignal.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "RemoteActFlowEventSig.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RepetitiveNotificationSignals.h"
#include "RequestConnectSig.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "RunTimerRequestSignals.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VeltoSlaveSimulator.h"

namespace
{
TraceScope processScope("FractionCollectionProcess");

constexpr const char* NAME = "FractionCollectionProcess";
constexpr const char* NOT_READY_TEXT = "unconfigured PeakDetector/GPIO";
constexpr const char* FILTER_NAME = "FC_NotReady";
// The simulated fraction box with its default serial number.
constexpr const char* FRACTION_BOX_ID = "P5112K:QXRTM00123";
// Marks a process that was not found or is not known yet; getPid() results and the stored pids are
// compared with it.
constexpr int32_t NO_PID = -1;
constexpr int32_t RUN_TIMER_KIND_ANALYSIS = 0;
constexpr int32_t RUN_TIMER_KIND_RUN = 1;
constexpr int32_t RINSE_ABORT_REASON_TRIGGER = 14;
// The one signal of a detector of the service "PeakDetection".
constexpr int32_t PEAK_DETECTION_SIGNAL = 1;

// The fraction-collection process of each block.
struct Instances
{
    Mutex mutex;
    BlockMap<FractionCollectionProcess*> map GUARDED_BY(mutex);
};

// The table is a function-local static, so it is built on first use and is ready whichever block
// creates its process first.
Instances& instances()
{
    static Instances table;
    return table;
}

// Tests the type only; use signalCast where the signal's data is needed.
template <class T>
bool is(SigBase* signal)
{
    return signalCast<T>(signal) != nullptr;
}
}  // namespace

// Registers the object under the current block. A block may hold one instance, and a second one
// panics instead of replacing the first.
FractionCollectionProcess::FractionCollectionProcess() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1)
{
    Instances& table = instances();
    MutexLock guard(table.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (table.map.Contains(block))
        PANIC("FractionCollectionProcess(): second instance within this block!");
    else
        table.map.Insert(block, this);
}

// Stops the process and waits without limit before the table entry goes, so the thread no longer
// runs while the object is being torn down.
FractionCollectionProcess::~FractionCollectionProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    Instances& table = instances();
    MutexLock guard(table.mutex);
    // Searches by pointer rather than by current block, so the entry is found even if the
    // destructor runs in the context of another block.
    for (int index = 0; index < BlockMap<FractionCollectionProcess*>::SLOT_COUNT; ++index)
    {
        auto& slot = table.map.SlotAt(index);
        if (slot.block != BlockMap<FractionCollectionProcess*>::FREE_BLOCK && slot.value == this)
        {
            table.map.Remove(slot.block);
            return;
        }
    }
    // Reached only if no slot held this object, since a successful removal returns from the loop.
    PANIC("~FractionCollectionProcess(): NO instance within this block!");
}

// Gives null if the current block has no instance.
FractionCollectionProcess* FractionCollectionProcess::instance()
{
    Instances& table = instances();
    MutexLock guard(table.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    return table.map.Contains(block) ? table.map.Get(block) : nullptr;
}

// Gives NO_PID if the current block has no instance, so callers must check before sending.
int32_t FractionCollectionProcess::pidOfCurrentBlock()
{
    Instances& table = instances();
    MutexLock guard(table.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    return table.map.Contains(block) ? table.map.Get(block)->GetPid() : NO_PID;
}

void FractionCollectionProcess::onThreadStart()
{
    AppProcess::onThreadStart();
    // What must wait for the device's start: the hardware side's configuration and the remote services'
    // connections.
    setSignalFilter(-9, {static_cast<int>(FractionDataConfigSig::classId()),
                         static_cast<int>(FractionDelaySensorConfigSig::classId()),
                         static_cast<int>(FractionCollectionHWReadySig::classId()),
                         static_cast<int>(FractionBedConfigurationSig::classId()),
                         static_cast<int>(RequestConnectSig::classId()), static_cast<int>(DisconnectSig::classId()),
                         static_cast<int>(RemoteClientOpenSig::classId()),
                         static_cast<int>(RemoteClientClosedSig::classId()),
                         static_cast<int>(FCClusterBroadcastSig::classId())});
    // Created here rather than in the constructor, so both objects come to life on the process's
    // own thread. The device comes first because the commands are built on it.
    device = std::make_unique<DeviceFractionCollection>();
    commands = std::make_unique<FractionCollectionCommands>(*device);
}

void FractionCollectionProcess::onThreadEnd()
{
    // Reverse order of creation: the commands work on the device and must be gone before it is.
    commands.reset();
    device.reset();
    AppProcess::onThreadEnd();
}

// Does this process's share of each init phase and then passes the signal to the base class, which
// sees every phase, including those without a case here.
void FractionCollectionProcess::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        device->initPhase1(signal);
        FractionCollectionCommands::registerParameters(NAME);
        // Kept for routeCommand(), which uses it to tell set-up requests of the remote-client
        // administration from ordinary commands.
        remoteClientAdminPid = signal->getPid("RemoteClientAdminProcess", true);
        break;
    case 2:
    {
        OSUtil::SetTimeBase(TIME_BASE_MS);
        const int32_t runTimer = signal->getPid("RunTimer", true);
        // Without a run timer the registrations are skipped and the device is initialised all the
        // same.
        if (runTimer != NO_PID)
        {
            OSUtil::Send(new RunTimerRegisterSignal(RUN_TIMER_KIND_ANALYSIS, true, true), runTimer);
            auto* runs = new RunTimerRegisterSignal(RUN_TIMER_KIND_RUN, true, true);
            runs->setNoAcknowledge();
            OSUtil::Send(runs, runTimer);
            // Asks for the stop time; routeRunTimer() passes a signal of this type on to the
            // device.
            OSUtil::Send(new RunTimerStopTimeSignal(), runTimer);
        }
        device->initPhase2(signal, TIME_BASE_MS);
        device->registerListKeywords(GetPid());
        FractionCollectionCommands::registerSyntax();
        break;
    }
    case 5:
    {
        // The sequencer lists are defined only if there is a parser to define them in.
        const int32_t parser = signal->getPid("Parser", true);
        if (parser != NO_PID)
            FractionCollectionSequencerLists::define(parser);
        break;
    }
    case 6:
        device->initPhase6();
        // An empty filter lets the held-back signals through. This follows initPhase6(), so the
        // device has finished its own set-up before it sees hardware configuration or remote
        // connections.
        setSignalFilter(0, {});
        // Comes after phase 5, in which the sequencer lists are handed to the parser.
        Cosy::startList(FractionCollectionSequencerLists::PEAK_DETECTION_MAIN, 0, nullptr);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

// Only phases 1 and 5 involve the device; the base class gets the signal in every phase.
void FractionCollectionProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        // The simulator is looked up first, so the stop call is made only if one is running.
        if (VeltoFindSlaveSimulator(VeltoUniqueIdFromText(FRACTION_BOX_ID)) != NO_PID)
            VeltoStopSlave(FRACTION_BOX_ID);
        device->deinitPhase1();
    }
    else if (signal->getPhase() == 5)
        device->deinitPhase5();
    AppProcess::DefaultDeInitHandler(signal);
}

// Tells the device about the beginning and the end of an abort. The signal is finalised in either
// case, and also if it is of neither type.
void FractionCollectionProcess::DefaultAbortHandler(AbortSignal* signal)
{
    if (is<AbortBegin>(signal))
        device->abortBegin();
    else if (is<AbortDone>(signal))
        device->abortDone();
    signal->Finalize();
}

// Answers text requests directly and offers everything else to the route methods. Each of them
// returns true once it has freed, returned or handed on the signal, after which the signal must
// not be touched here again.
void FractionCollectionProcess::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<FractionCollectionTextSig>(signal))
    {
        switch (request->getText())
        {
        case FractionCollectionTextSig::CLUSTER:
            request->setAnswer(device->clusterText());
            break;
        case FractionCollectionTextSig::DEAD_VOLUMES:
            request->setAnswer(device->deadVolumeText());
            break;
        case FractionCollectionTextSig::FORBIDDEN_POSITIONS:
            request->setAnswer(device->forbiddenPositionsText());
            break;
        case FractionCollectionTextSig::INTERNAL_POSITIONS:
            request->setAnswer(device->internalPositionsText());
            break;
        case FractionCollectionTextSig::TRAY_CONFIGURATION:
            request->setAnswer(device->trayConfigurationText());
            break;
        case FractionCollectionTextSig::FRACTION_DATA_POINT:
            request->setAnswer(device->fractionDataPointText());
            break;
        case FractionCollectionTextSig::TRIGGER_LIST:
            request->setAnswer(device->triggerListText());
            break;
        }
        // A request with an unknown text number goes back too, without an answer set, so the
        // sender is not left waiting.
        request->ReturnToSender();
        return;
    }
    // The chain stops at the first method that returns true. Its order matters for a
    // DisconnectSig, which routeRemote() may claim through routeServer() before
    // routeLaterFamilies() frees it.
    if (routeEvent(signal) || routeRunTimer(signal) || routeCommand(signal) || routeRegistration(signal) ||
        routeHardware(signal) || routeRemote(signal) || routeServiceEvent(signal) || routeLaterFamilies(signal))
        return;
    // Whatever no route method took ends here.
    handleSystemSignal(signal);
}

// Takes every EventSignal, so an event with an unknown id is freed without any effect.
bool FractionCollectionProcess::routeEvent(SigBase* signal)
{
    auto* event = signalCast<EventSignal>(signal);
    if (event == nullptr)
        return false;
    switch (event->getEventId())
    {
    case FractionCollectionStateMachines::EVENT_PREPARE_BEGIN:
        TRACE_STREAM(processScope, 1, "FractionCollectionProcess::onPrepareBeginEvent()");
        device->handleBeginPrepareSignal();
        break;
    case FractionCollectionStateMachines::EVENT_PREPARE_END:
        TRACE_STREAM(processScope, 1, "FractionCollectionProcess::onPrepareEndEvent()");
        device->handleEndPrepareSignal();
        break;
    case FractionCollectionStateMachines::EVENT_CALIBRATION_BEGIN:
        device->setCalibrationRunning(true);
        break;
    case FractionCollectionStateMachines::EVENT_CALIBRATION_END:
        device->setCalibrationRunning(false);
        break;
    case FractionCollectionStateMachines::EVENT_ABORT_RINSE:
        TRACE_STREAM(processScope, 1,
                     "FractionCollectionProcess::sigHandler( EventSignal * ): abort the rinse-needle program, reason "
                         << RINSE_ABORT_REASON_TRIGGER);
        (void)device->abortFractionCollectionRINSE(RINSE_ABORT_REASON_TRIGGER, 1);
        break;
    default:
        break;
    }
    signal->free();
    return true;
}

// Handles the run timer's notifications, the repetitive notifications and the raw-data time marks.
// In the latter two groups the handling comes first and one shared block then frees the signal.
bool FractionCollectionProcess::routeRunTimer(SigBase* signal)
{
    if (auto* notification = signalCast<RunTimerNotificationSignal>(signal))
    {
        // Whatever is not one of the three types tested here is treated as a run stop, in the
        // trace as well as in the dispatch below.
        const char* what = is<RunTimerAnalysisStartSignal>(signal)  ? "AnalysisStart"
                           : is<RunTimerAnalysisStopSignal>(signal) ? "AnalysisStop"
                           : is<RunTimerRunStartSignal>(signal)     ? "RunStart"
                                                                    : "RunStop";
        TRACE_STREAM(processScope, 1, "FractionCollectionProcess::" << what << "(): " << notification->GetTime());
        if (is<RunTimerAnalysisStartSignal>(signal))
            device->processRunTimerAnalysisStartSignal(notification->GetTime(), notification->getAnalysisId());
        else if (is<RunTimerAnalysisStopSignal>(signal))
            device->processRunTimerAnalysisStopSignal();
        else if (is<RunTimerRunStartSignal>(signal))
            device->processRunTimerRunStartSignal(notification->GetTime(), notification->getRunId());
        else
            device->processRunTimerRunStopSignal(notification->GetTime());
        // Must come after the last use of the notification's time and id. These signals end with
        // Finalize(), not with free().
        notification->Finalize();
        return true;
    }
    // Does not return yet: the signal is freed further down, together with the raw-data signals.
    if (auto* stopTime = signalCast<RunTimerStopTimeSignal>(signal))
        device->processRunTimerStopTimeSignal(stopTime->getStopTime());
    if (auto* notification = signalCast<RepetitiveNotificationSignal>(signal))
        device->processRepetitiveNotification(notification->getId(), notification->getTimeMark(),
                                              notification->getVolumeMark());
    else if (auto* stop = signalCast<RepetitiveNotificationStopSignal>(signal))
        device->processRepetitiveNotificationStopSig(stop->getId());
    else if (is<RepetitiveNotificationStartSignal>(signal))
        TRACE_STREAM(processScope, 1, "DeviceFractionCollection::processRepetitiveNotificationStartSig()");
    if (is<RepetitiveNotificationSignal>(signal) || is<RepetitiveNotificationStopSignal>(signal) ||
        is<RepetitiveNotificationStartSignal>(signal))
    {
        signal->free();
        return true;
    }
    if (auto* stamp = signalCast<RawDataTimeStampSignal>(signal))
    {
        // The stamp is passed to the device first, and the data file is then closed under the run
        // id the device reports afterwards.
        device->takeRawDataTimeStamp(*stamp);
        device->closeFractionDataFile(device->getRawDataRunId(), nullptr);
    }
    if (auto* boundary = signalCast<RawDataStartStopSignal>(signal))
        device->processRawDataStartStopSignal(boundary->TakeTimeStamp());
    if (is<RunTimerStopTimeSignal>(signal) || is<RawDataStartStopSignal>(signal) || is<RawDataTimeStampSignal>(signal))
    {
        signal->free();
        return true;
    }
    return false;
}

// Lists, time patterns, commands and verifications all go back to whoever sent them, so they are
// never freed here.
bool FractionCollectionProcess::routeCommand(SigBase* signal)
{
    if (auto* list = signalCast<ListSignal>(signal))
    {
        (void)device->handleListSignal(*list);
        // A list signal has its own way back and therefore returns before the common
        // ReturnToSender() below.
        list->returnToRequester();
        return true;
    }
    if (auto* pattern = signalCast<TimePatternSig>(signal))
        commands->handleTTSig(pattern);
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        // A set-up request of the remote-client administration is the device's to answer.
        if (command->getSender() == remoteClientAdminPid)
            command->setReplyCode(device->clientRequestToSetupRemoteServer(*command));
        else
            commands->handleTotab(command);
    }
    else if (auto* verification = signalCast<VerifySig>(signal))
        commands->handleVerify(verification);
    else
        return false;
    signal->ReturnToSender();
    return true;
}

// Remembers the not-ready bit and the start-filter bit and registers each one once. A repeated
// signal with the same bit is accepted without effect, while a different bit panics: after 4,
// another 4 is ignored and an 8 stops the program.
bool FractionCollectionProcess::routeRegistration(SigBase* signal)
{
    if (auto* notReady = signalCast<RegisterNotReadyBitSig>(signal))
    {
        const int32_t bit = notReady->getNotReadyBit();
        // Zero stands for "not registered yet", so a real bit must not be zero.
        if (notReadyBit == 0)
        {
            notReadyBit = bit;
            GenericUtils::RegisterNotReadyCondition(NOT_READY_TEXT, CONDITION_NOT_READY, static_cast<uint32_t>(bit), -1);
        }
        else if (bit != notReadyBit)
            PANIC(("FractionCollectionProcess::sigHandler( RegisterNotReadyBitSig * ): second call with differnt "
                   "NotReadyBit: " +
                   std::to_string(notReadyBit) + " (1 <--> 2) " + std::to_string(bit))
                      .c_str());
    }
    else if (auto* startFilter = signalCast<RegisterStartFilterSig>(signal))
    {
        const int32_t bit = startFilter->getFilterBit();
        if (startFilterBit == 0)
        {
            startFilterBit = bit;
            // Uses the same condition and text as the not-ready registration above, so both
            // describe one state.
            GenericUtils::RegisterFilter(FILTER_NAME, CONDITION_NOT_READY, startFilter->getReplyCode(),
                                         startFilter->getEventNumber(), bit, NOT_READY_TEXT, -1);
        }
        else if (bit != startFilterBit)
            PANIC(("FractionCollectionProcess::sigHandler( RegisterStartFilterSig * ): second call with differnt "
                   "StartFilterBit: " +
                   std::to_string(startFilterBit) + " (1 <--> 2) " + std::to_string(bit))
                      .c_str());
    }
    else
        return false;
    signal->free();
    return true;
}

// The first sender is taken as the hardware process and reported to the device once; later senders
// do not change it.
void FractionCollectionProcess::learnHWPid(const SigBase& signal)
{
    if (hwPid != NO_PID)
        return;
    hwPid = signal.getSender();
    device->setHWPid(hwPid);
}

// Handles the signals exchanged with the hardware side. Configuration signals are freed at the
// end, whereas requests and purges are handed to the device and must not be freed here.
bool FractionCollectionProcess::routeHardware(SigBase* signal)
{
    auto* hardware = signalCast<FractionCollectionHWIFSig>(signal);
    if (hardware == nullptr)
        return false;
    if (is<FractionBeginSig>(signal) || is<FractionEndSig>(signal) || is<FractionSetPositionSig>(signal) ||
        is<FractionLockTraySig>(signal))
    {
        if (is<FractionBeginSig>(signal))
            TRACE_STREAM(processScope, 1,
                         "FractionCollectionProcess::sigHandler( FractionBeginSig * ): reply " << hardware->getReply());
        // The signal is passed on to the device and not freed here; the same holds for both
        // branches of the activity signal below.
        device->acknowledgeRequest(hardware);
        return true;
    }
    if (is<FractionCollectionHWActivitySig>(signal))
    {
        // The same signal type travels both ways. Sent by this process itself, it is a new request
        // to be queued; from any other sender it is the hardware's acknowledgement, which also
        // reveals the hardware's pid.
        if (signal->getSender() == GetPid())
            device->queueActivityRequest(hardware);
        else
        {
            learnHWPid(*signal);
            device->acknowledgeRequest(hardware);
        }
        return true;
    }
    if (is<FractionBedConfigurationSig>(signal))
    {
        // Only the first sender of a bed configuration becomes the partner. It is kept apart from
        // hwPid, and is set before the configuration itself is handled.
        if (configPartnerPid == NO_PID)
        {
            configPartnerPid = signal->getSender();
            device->setConfigPartnerPid(configPartnerPid);
        }
        device->handleBedConfiguration(hardware);
    }
    else if (is<FractionDelaySensorConfigSig>(signal))
    {
        learnHWPid(*signal);
        device->handleDelaySensorConfig(hardware);
    }
    else if (is<FractionDataConfigSig>(signal))
    {
        learnHWPid(*signal);
        device->handleFractionDataConfig(hardware);
    }
    else if (is<FractionCollectionHWReadySig>(signal))
    {
        learnHWPid(*signal);
        device->handleHWReady(hardware);
    }
    else if (auto* purge = signalCast<FractionCollectionPurgeSig>(signal))
    {
        // Returns at once because the device receives the purge signal itself, so the free() below
        // must not run.
        device->handleFractionCollectionPurgeSig(purge);
        return true;
    }
    else
        // The position reports and the configuration feedback: nobody here takes them.
        return false;
    signal->free();
    return true;
}

// Handles triggers, cluster traffic and remote-client signals. Those in the long chain share the
// free() at the end, so the device gets only values or references that hold during the call.
bool FractionCollectionProcess::routeRemote(SigBase* signal)
{
    if (auto* trigger = signalCast<FractionTriggerSignal>(signal))
    {
        // The trigger is taken out of the signal before the signal is freed.
        device->pushTrigger(trigger->takeTrigger());
        signal->free();
        return true;
    }
    if (auto* event = signalCast<FCClusterRemoteSig>(signal))
    {
        device->getCluster().handleFCClusterRemoteSig(*event);
        signal->free();
        return true;
    }
    // The device takes back a trigger it had parked; its result is not needed here.
    if (is<FCClusterThisMemberBecameActiveSig>(signal))
        (void)device->takeBackParkedTrigger();
    else if (is<FCClusterOverfillFromOtherMemberSig>(signal))
        device->handleOverfillTriggerFromOtherClusterMember();
    else if (auto* procedure = signalCast<FCClusterRinseNeedleProcedureSig>(signal))
        device->handleRinseProcedure(procedure->getProcedure(), procedure->getMember());
    else if (auto* error = signalCast<FCClusterSetErrorOnBeginOfNextFractionSig>(signal))
        device->setErrorOnNextBeginOfFraction(error->getErrorNumber(), error->getTriggerType(), error->getParam());
    else if (auto* counter = signalCast<FCClusterIncrementFractionCounterSig>(signal))
        device->handleFCClusterIncrementFractionCounterSig(counter->getFractionCounter());
    else if (auto* valve = signalCast<FCClusterValveSetPositionSig>(signal))
        device->forwardValvePosition(valve->getPosition());
    else if (auto* opened = signalCast<RemoteClientOpenSig>(signal))
        device->clientOpenRemoteServer(*opened);
    else if (auto* clientClosed = signalCast<RemoteClientClosedSig>(signal))
        device->clientCloseRemoteServer(*clientClosed);
    else if (auto* broadcast = signalCast<FCClusterBroadcastSig>(signal))
        device->handleFCClusterBroadcastSig(*broadcast);
    else
        return routeServer(signal);
    signal->free();
    return true;
}

// Handles the side of the cluster on which this collector acts as a server. A false result passes
// the signal on to the later route methods.
bool FractionCollectionProcess::routeServer(SigBase* signal)
{
    auto* closed = signalCast<DisconnectSig>(signal);
    // The cluster state decides, not the connection id: outside the SLAVE state a DisconnectSig is
    // left for routeLaterFamilies().
    if (closed != nullptr && device->getCluster().getClusterState() == FractionCollectionCluster::SLAVE)
    {
        // The master's connection to this collector's "FC_Cluster" (another one leaves it in the cluster).
        (void)device->getCluster().slaveDisconnectFCMaster(closed->rsid);
        signal->free();
        return true;
    }
    if (auto* connect = signalCast<RequestConnectSig>(signal))
    {
        // A master joining this collector's cluster; the device offers no other service.
        connect->refused =
            device->serverConnectRemoteClient(connect->serviceName, connect->moduleId, connect->rsid) == 0 ? 0 : 1;
        // The refusal flag is the reply, so the signal goes back to its sender and is not freed.
        connect->ReturnToSender();
        return true;
    }
    return false;
}

// Passes events of remote peak detectors and the actual flow on to the device.
bool FractionCollectionProcess::routeServiceEvent(SigBase* signal)
{
    if (auto* second = signalCast<PeakDet_2EventSig>(signal))
        device->eventFromRemotePeakDetector(second->rsid, FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION_2,
                                            second->eventTime, second->event, static_cast<int32_t>(second->signalId));
    else if (auto* first = signalCast<PeakDetEventSig>(signal))
        device->eventFromRemotePeakDetector(first->rsid, FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION,
                                            first->eventTime, first->event, PEAK_DETECTION_SIGNAL);
    else if (auto* flow = signalCast<RemoteActFlowEventWrapperSig>(signal))
        device->processActualFlow(scaledValue(static_cast<int32_t>(flow->flow), static_cast<int8_t>(flow->scaleCode)));
    else
        return false;
    signal->free();
    return true;
}

// Sees only what the earlier route methods declined, so a DisconnectSig arrives here unless the
// cluster was in the SLAVE state.
bool FractionCollectionProcess::routeLaterFamilies(SigBase* signal)
{
    // Signals whose handling by the device comes with its later families: traced and freed.
    if (!is<DisconnectSig>(signal))
        return false;
    // The type name is read for the trace before the signal is freed.
    TRACE_STREAM(processScope, 1, "FractionCollectionProcess::sigHandler(): " << signal->getType().getName()
                                                                              << " is not taken yet");
    signal->free();
    return true;
}
