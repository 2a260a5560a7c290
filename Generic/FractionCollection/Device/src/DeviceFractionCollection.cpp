#include "DeviceFractionCollection.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DiagBuffer.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "FractionCollectionStateMachines.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionCollectionExternalTriggerSource.h"
#include "FractionCollectionFixedOrders.h"
#include "FractionDataRecord.h"
#include "FractionTrigger.h"
#include "GPIOParametersComplete.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PeakDetectorParamsComplete.h"
#include "Rational.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataTimeStamp.h"
#include "RawDataTimeStampSignal.h"
#include "RawDataVariantInfo.h"
#include "RawDataTimerRegistrationSignal.h"
#include "RemoteConnectionInfo.h"
#include "RinseNeedleDataRecord.h"
#include "RunTimer.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TriggerModeComplete.h"
#include "VersionInfo.h"

#include <algorithm>

namespace
{
TraceScope& deviceScope = DeviceFractionCollection::traceScope();
TraceScope dataFileScope("FractionDataFile");

constexpr int32_t SOURCE_COUNT = 4;
constexpr int32_t CORE_STATIC = 2;
constexpr int32_t CORE_DYNAMIC = 4;
constexpr int32_t STORAGE_CLASS_MODULE = 2;
constexpr int32_t STORAGE_CLASS_HOSTED = 0;
constexpr int32_t CAPABILITY_RINSE = 0x1;
constexpr int32_t CAPABILITY_PURGE = 0x2;
constexpr int32_t NO_PID = -1;

struct BufferDefinition
{
    const char* name;
    int32_t rows;
    const char* format;
    const char* header;
};

constexpr const char* FRACTION_DATA_FORMAT = "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s,%2.3f,%2.3f,%2.3f,%2.3f,%2.3f,"
                                             "%2.3f,%2.3f,%2.3f,%2.3f,%2.3f%s";
constexpr const char* FRACTION_DATA_HEADER = "SecsSince1970,RecNum,AnaId,RunId,EventNo,FracNum,Pos(5),Reason,"
                                             "TrigSrcType,TrigSrc,Vol,Begin(3),End(3),TrueEnd(3),extTrigSrc";
constexpr const char* TRIGGER_MAP_FORMAT = "%d,%d,%s,%d,%.3f";
constexpr const char* TRIGGER_MAP_HEADER = "SecsSince1970,pushPop,trigNum,trigType,delayMode,delay";

// The device's buffers, the two of the trigger maps among them.
const BufferDefinition buffers[] = {
    {"FC_ExecutedTriggers", 100, "%d,%s,%6.3f,%6.3f,%6.3f,%6.3f",
     "SecsSince1970, trigNum, trigType, runTime, dueTime, dueVol, duePow"},
    {"FC_RemotePeakDetTrigger", 100, "%s,%s,%d,%d,%d,%d",
     "SecsSince1970, detector, type, signalId, event, ev_time, run_time"},
    {"FC_RemoteGPIOTrigger", 100, "%d,%d,%d", "SecsSince1970, source, event, run_time"},
    {"FC_CollectionState", 300, "%d", "SecsSince1970, collState"},
    {"FC_CombineExtTrigSrcs", 300, "%s", "SecsSince1970, mode flags result (prev state)"},
    {"FC_Positions", 200, "%d,%s,%s,%d,%d,%d,%d,%d,%d,%d",
     "SecsSince1970, AnaId, calcFirst/calcNext/set, trigType, error, tray, rack, unit, row, col, usedAs"},
    {"FC_FractionDataFile", 100, FRACTION_DATA_FORMAT, FRACTION_DATA_HEADER},
    {"FC_FractionEvents", 100, FRACTION_DATA_FORMAT, FRACTION_DATA_HEADER},
    {"FC_PushPopTriggers", 300, TRIGGER_MAP_FORMAT, TRIGGER_MAP_HEADER},
    {"FC_ParkedTriggers", 100, TRIGGER_MAP_FORMAT, TRIGGER_MAP_HEADER},
    {"FC_RinseProgram", 100, "%d,%d,%.3f,%.3f", "SecsSince1970,reason,repititions,open-time,close-time"},
    {"FC_RinseNeedleDataFile", 100, "%d,%d,%d,%2.3f,%2.3f,%d,%d,%d,%2.3f,%2.3f,%2.3f",
     "SecsSince1970,RecNum,AnaId,RunId,Begin,End,Mode,Aborted,Repetitions,OpenTime,CloseTime,Flow"},
};

std::unique_ptr<DiagBuffer> makeBuffer(const BufferDefinition& definition)
{
    auto buffer = std::make_unique<DiagBuffer>(definition.name, definition.format, definition.rows);
    buffer->setHeader(definition.header);
    buffer->enterString(definition.header);
    return buffer;
}
}  // namespace

DeviceFractionCollection::DeviceFractionCollection()
    : triggerModeComplete(std::make_unique<TriggerModeComplete>()),
      triggerModeCurrent(std::make_unique<TriggerModeComplete>()),
      triggerModePrevious(std::make_unique<TriggerModeComplete>()), cluster([this] { return getRunTime(); }),
      executeTriggers("ExecuteTriggers"),
      parkedTriggers("ParkedTriggers")
{
    for (int32_t number = 1; number <= SOURCE_COUNT; ++number)
    {
        peakDetectorParams.emplace(number, std::make_unique<PeakDetectorParamsComplete>(number));
        gpioParams.emplace(number, std::make_unique<GPIOParametersComplete>(number));
    }
    addRemoteLineSources();
    collectingState = FC_NOT_COLLECTING;
    collectingTrigger.reset();
}

DeviceFractionCollection::~DeviceFractionCollection()
{
    if (cyclicTimer != nullptr)
        OSUtil::KillTimer(cyclicTimer);
    executeTriggers.deleteDiagBuffer();
    parkedTriggers.deleteDiagBuffer();
    fractionRecords.clear();
    rinseRecords.clear();
    FractionDataRecord::removeBlockInfo();
    RinseNeedleDataRecord::removeBlockInfo();
}

TraceScope& DeviceFractionCollection::traceScope()
{
    static TraceScope scope("DeviceFractionCollection");
    return scope;
}

TraceScope& DeviceFractionCollection::execTriggerScope()
{
    static TraceScope scope("FractionCollectionExecTrigger");
    return scope;
}

DiagBuffer* DeviceFractionCollection::diagBuffer(const std::string& name) const
{
    auto found = diagBuffers.find(name);
    return found != diagBuffers.end() ? found->second.get() : nullptr;
}

bool DeviceFractionCollection::consume(SigBase* signal)
{
    auto* expiry = signalCast<TimeOverSignal>(signal);
    if (expiry == nullptr || expiry->getTimer() != cyclicTimer)
        return false;
    signal->free();
    processTriggerList(getRunTime());
    processRinseWait();
    restCyclicTimerWhileIdle();
    return true;
}

void DeviceFractionCollection::restCyclicTimerWhileIdle()
{
    if (cyclicTimer == nullptr || cyclicTimerResting || executeTriggers.size() != 0 || rinseWaitEndMs != 0)
        return;
    // A stopped timer keeps its count: with one tick to its period it expires on the first tick after
    // it runs again, the tick on which it would have expired anyway.
    OSUtil::StopTimer(cyclicTimer);
    cyclicTimerResting = true;
}

void DeviceFractionCollection::runCyclicTimer()
{
    if (cyclicTimer == nullptr || !cyclicTimerResting)
        return;
    OSUtil::ResumeTimer(cyclicTimer);
    cyclicTimerResting = false;
}

void DeviceFractionCollection::initPhase1(InitSignal* signal)
{
    ownPid = OSUtil::GetCurrentPid();
    moduleId = VersionInfo::GetType() + ":" + VersionInfo::GetSerialNumber();
    repetitiveNotificationAdminPid = signal->getPid("RepetitiveNotificationAdminProcess", true);
    cluster.setPartners(signal->getPid("Parser", true), signal->getPid("Remote", true), ownPid);
    registerRemoteServices(signal->getPid("RemoteClientAdminProcess", true));
    rawDataManagerPid = signal->getPid("RawDataManagerProcess", true);
    rawDataTimerPid = signal->getPid("RawDataTimerProcess", true);
    // The timer tells the device of every run's stop, at which the device ends its sources' run.
    if (rawDataTimerPid != NO_PID)
        OSUtil::Send(new RawDataTimerRegistrationSignal(1), rawDataTimerPid);
    registerRawDataSources();
}

void DeviceFractionCollection::initPhase2(InitSignal* signal, int32_t)
{
    parserPid = signal->getPid("Parser", true);
    registerStateMachines(signal);
    cluster.registerCluster(signal->getPid("EventController", true));
    createDiagBuffers();
    allocateListBlocks();
    // This device keeps the dead-volume tables in non-volatile blocks, not in the settings registry.
    peakDetectorSources.onInitRegistration(FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION,
                                           listStorageClass(), false);
    gpioSources.onInitRegistration(FractionCollectionExternalTriggerSource::KIND_GPIO, listStorageClass(), false);
    hwInterface.createDiagBuffers();
}

void DeviceFractionCollection::initPhase6()
{
    cluster.setOwnCollectorName(moduleId);
    buildFixedOrders();
    reservedLists.load();
    forbiddenLists.load();
    // The peak detectors' records come back as records of the second service's kind.
    peakDetectorSources.onInitReady(FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION_2);
    gpioSources.onInitReady(FractionCollectionExternalTriggerSource::KIND_GPIO);
    cyclicTimer = OSUtil::SetTimer(TIMER_PERIOD_MS, 0, -1, this);
    started = 1;
}

void DeviceFractionCollection::deinitPhase1()
{
    reservedLists.save();
    forbiddenLists.save();
    if (cyclicTimer == nullptr)
        return;
    OSUtil::StopTimer(cyclicTimer);
    OSUtil::KillTimer(cyclicTimer);
    cyclicTimer = nullptr;
    cyclicTimerResting = false;
}

void DeviceFractionCollection::deinitPhase5()
{
    // The records write their lines into the buffers: what is still open goes with them.
    fractionRecords.clear();
    rinseRecords.clear();
    deleteDiagBuffers();
    hwInterface.deleteDiagBuffers();
}

void DeviceFractionCollection::abortBegin()
{
    pushTrigger(new FractionTrigger(FractionTrigger::TRIG_TYPE_ON_ABORT_BEGIN, 0.0, 0.0, 0.0, 0, 0.0, false));
    hwInterface.holdRequests();
}

void DeviceFractionCollection::abortDone()
{
    pushTrigger(new FractionTrigger(FractionTrigger::TRIG_TYPE_ON_ABORT_DONE, 0.0, 0.0, 0.0, 0, 0.0, false));
    hwInterface.releaseRequests();
}

double DeviceFractionCollection::getRunTime() const
{
    return RunTimer::getRunTimeSec();
}

void DeviceFractionCollection::setCollectingState(int32_t state, FractionTrigger* trigger)
{
    collectingState = state;
    collectingTrigger.reset(trigger);
    auto buffer = diagBuffers.find("FC_CollectionState");
    if (buffer != diagBuffers.end())
        buffer->second->enter(nullptr, state);
}

std::string DeviceFractionCollection::identificationText() const
{
    return moduleId + "; PID: 0x" + TraceFormat("%08x", static_cast<uint32_t>(ownPid)) + "\n";
}

void DeviceFractionCollection::setHWPid(int32_t pid)
{
    hwInterface.setHWPid(pid);
}

void DeviceFractionCollection::setConfigPartnerPid(int32_t pid)
{
    hwInterface.setConfigPartnerPid(pid);
}

void DeviceFractionCollection::handleHWReady(FractionCollectionHWIFSig* signal)
{
    hwInterface.handleHWReady(signal);
}

void DeviceFractionCollection::handleDelaySensorConfig(FractionCollectionHWIFSig* signal)
{
    hwInterface.logReply(signal);
    const auto* configuration = static_cast<const FractionDelaySensorConfigSig*>(signal);
    deadVolumeSensorToValve = configuration->sensorToValve;
    deadVolumeValveToTip = configuration->valveToTip;
    cancelAdvance = configuration->cancelAdvance;
    mRinsingPossibleOnThisModule = (configuration->capabilities & CAPABILITY_RINSE) != 0 ? 1 : 0;
    mPurgePossibleOnThisModule = (configuration->capabilities & CAPABILITY_PURGE) != 0 ? 1 : 0;
}

void DeviceFractionCollection::handleFractionDataConfig(FractionCollectionHWIFSig* signal)
{
    hwInterface.logReply(signal);
    const uint16_t first = static_cast<const FractionDataConfigSig*>(signal)->firstRawDataSource;
    if (first == rawDataSources[0])
        return;
    for (uint16_t index = 0; index < 3; ++index)
        rawDataSources[index] = first == 0 ? 0 : static_cast<uint16_t>(first + index);
    registerRawDataSources();
}

void DeviceFractionCollection::registerRawDataSources() const
{
    if (rawDataManagerPid <= 0 || rawDataSources[0] == 0)
        return;
    // The manager takes records only of sources it has been given by name, each once.
    constexpr const char* NAMES[] = {"FractionData", "FractionEvents", "RinseNeedleData"};
    for (size_t index = 0; index < 3; ++index)
    {
        auto description = std::make_unique<RawDataVariantInfo>(rawDataSources[index], Rational(1, 1), false);
        description->SetName(NAMES[index]);
        auto* announcement = new RawDataPointInfoSignal();
        announcement->SetInfo(std::move(description));
        OSUtil::Send(announcement, rawDataManagerPid);
    }
}

void DeviceFractionCollection::handleBedConfiguration(FractionCollectionHWIFSig* signal)
{
    hwInterface.logReply(signal);
    const auto& message = *static_cast<const FractionBedConfigurationSig*>(signal);
    int32_t kind = 0;
    int32_t tray = 0;
    int32_t rack = 0;
    int32_t unit = 0;
    // The checks look at the table as the change left it.
    positions.processTrayConfigurationChanged(message);
    message.getConfig(kind, tray, rack, unit);
    checkTrayChange(kind, tray, rack, unit);
}

void DeviceFractionCollection::acknowledgeRequest(FractionCollectionHWIFSig* signal)
{
    TRACE_STREAM(deviceScope, 1, "DeviceFractionCollection::acknowledgeRequest(): " << signal->toString() << ": "
                                                                                     << signal->replyText(true));
    SignalHandle<FractionCollectionHWIFSig> owned(signal);
    if (auto* begin = signalCast<FractionBeginSig>(signal))
        ackBeginOfFraction(*begin);
    else if (auto* end = signalCast<FractionEndSig>(signal))
        ackEndOfFraction(*end);
    else if (auto* move = signalCast<FractionSetPositionSig>(signal))
        ackSetNextPosition(*move);
    else if (auto* lock = signalCast<FractionLockTraySig>(signal))
        ackLockTray(*lock);
    else
        hwInterface.handleReply(signal, getRunTime());
}

void DeviceFractionCollection::queueActivityRequest(FractionCollectionHWIFSig* signal)
{
    // The cluster chose the kind by its topology.
    (void)hwInterface.enqueueRequest(signal, getRunTime());
}

void DeviceFractionCollection::pushTrigger(FractionTrigger* trigger)
{
    executeTriggers.pushTrigger(trigger);
    runCyclicTimer();
}

std::string DeviceFractionCollection::clusterText() const
{
    return identificationText() + cluster.toString();
}

std::string DeviceFractionCollection::forbiddenPositionsText() const
{
    return reservedLists.readableText("ReservedPositions") + "\n" + forbiddenLists.readableText("ForbiddenPositions");
}

std::string DeviceFractionCollection::internalPositionsText() const
{
    return identificationText() + "DeviceFractionCollection: print INTERNAL positions:\n" + printInternalPositions();
}

std::string DeviceFractionCollection::trayConfigurationText() const
{
    return identificationText() + "DeviceFractionCollection: print Tray configuration:\n" + positions.toString();
}

std::string DeviceFractionCollection::fractionDataPointText()
{
    auto record = std::make_unique<FractionDataRecord>(
        23, 23, 0, 42, 1, 2, 3, 4, 5, 5, 99, "", FractionDataRecord::RunTimePoint{12.345, 12.345, 0.0}, 0.0,
        rawDataSources[0], rawDataManagerPid, rawDataTimerPid, diagBuffer("FC_FractionDataFile"));
    record->addTriggerSource("extTrigSrcDummy1", 2, 1234.0);
    record->addTriggerSource("ext_Trig_Src_Dummy_2", 3, 1345.0);
    record->setEnd(FractionDataRecord::RunTimePoint{15.123, 15.123, 0.0}, 43.567, 0);
    insertFractionRecord(std::move(record));
    return " ... done!";
}

void DeviceFractionCollection::insertFractionRecord(std::unique_ptr<FractionDataRecord> record)
{
    const int32_t number = record->getRecordNumber();
    fractionRecords[number] = std::move(record);
    requestRawDataTimeStamp();
}

void DeviceFractionCollection::requestRawDataTimeStamp()
{
    if (rawDataTimerPid == NO_PID)
        return;
    auto* request = new RawDataTimeStampSignal();
    request->SetForwardPid(ownPid);
    OSUtil::Send(request, rawDataTimerPid);
}

void DeviceFractionCollection::takeRawDataTimeStamp(RawDataTimeStampSignal& signal)
{
    TRACE_STREAM(dataFileScope, 1, "DeviceFractionCollection::processRawDataTimeStampSignal()");
    std::unique_ptr<RawDataTimeStamp> stamp = signal.TakeTimeStamp();
    for (auto& [number, record] : fractionRecords)
    {
        if (!stamp)
            break;
        if (!record->hasTimeStamp())
            record->attachRawDataTimeStamp(std::move(stamp));
    }
    for (auto entry = fractionRecords.begin(); entry != fractionRecords.end();)
        entry = entry->second->putMeToRawData() ? fractionRecords.erase(entry) : std::next(entry);
    // A stamp that no fraction record waits for is the first waiting rinse record's.
    for (auto entry = rinseRecords.begin(); stamp && entry != rinseRecords.end(); ++entry)
        if (!entry->second->hasTimeStamp())
        {
            entry->second->attachRawDataTimeStamp(std::move(stamp));
            if (entry->second->putMeToRawData())
                rinseRecords.erase(entry);
            break;
        }
}

std::string DeviceFractionCollection::getFractionReasonString(int32_t reason) const
{
    // The reasons a fraction of this device can have.
    static constexpr int32_t KNOWN[] = {0, 1, 2, 3, 4, 6, 8, 10, 11};
    if (std::find(std::begin(KNOWN), std::end(KNOWN), reason) == std::end(KNOWN))
    {
        PANIC(("getFractionReasonString(): unknown reason: " + std::to_string(reason)).c_str());
        return "";
    }
    return FractionDataRecord::reasonName(reason);
}

std::string DeviceFractionCollection::triggerListText() const
{
    return identificationText() + executeTriggers.printList();
}

void DeviceFractionCollection::registerStateMachines(InitSignal* signal)
{
    const int32_t controllerPid = signal->getPid("EventController", true);
    if (controllerPid != NO_PID)
        FractionCollectionStateMachines::registerWith(controllerPid);
}

void DeviceFractionCollection::createDiagBuffers()
{
    executeTriggers.deleteDiagBuffer();
    parkedTriggers.deleteDiagBuffer();
    diagBuffers.clear();
    for (const BufferDefinition& definition : buffers)
    {
        std::unique_ptr<DiagBuffer> buffer = makeBuffer(definition);
        const std::string name = definition.name;
        if (name == "FC_PushPopTriggers")
            executeTriggers.setDiagBuffer(buffer.release());
        else if (name == "FC_ParkedTriggers")
            parkedTriggers.setDiagBuffer(buffer.release());
        else
            diagBuffers.emplace(name, std::move(buffer));
    }
}

void DeviceFractionCollection::deleteDiagBuffers()
{
    diagBuffers.clear();
}

int32_t DeviceFractionCollection::listStorageClass() const
{
    return inModuleCore != 0 ? STORAGE_CLASS_MODULE : STORAGE_CLASS_HOSTED;
}

void DeviceFractionCollection::allocateListBlocks()
{
    const CoreConfiguration* core = CoreConfiguration::Current();
    inModuleCore = core != nullptr && (core->GetType() == CORE_STATIC || core->GetType() == CORE_DYNAMIC) ? 1 : 0;
    if (!NVRAMHandler::exists())
        return;
    NVRAMHandler* handler = NVRAMHandler::instanceForCore();
    const int32_t blocks = inModuleCore != 0 ? MODULE_CORE_LIST_BLOCKS : 1;
    const int32_t storageClass = listStorageClass();
    for (int32_t block = 1; block <= blocks; ++block)
    {
        const std::string number = std::to_string(block);
        reservedBlocks.push_back(handler->allocate("Resv" + number, LIST_BLOCK_SIZE, nullptr, storageClass));
        forbiddenBlocks.push_back(handler->allocate("Forb" + number, LIST_BLOCK_SIZE, nullptr, storageClass));
    }
    reservedLists.setItems(reservedBlocks);
    forbiddenLists.setItems(forbiddenBlocks);
}
