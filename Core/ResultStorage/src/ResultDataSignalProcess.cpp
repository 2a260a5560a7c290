/*
 * Runs the process that collects result records from registered sources, keeps them in a RAM ring
 * buffer and hands them to units opened for reading. sigHandler passes each signal to its handler.
 * Records are copied into a source's open data collection, and a replaced collection goes through
 * HandOver to SegmentOperator, whose requests ForwardRingBufferRequests moves on to
 * RingBufferManager. The storage answers with a SigPlain, which finishes the request and may bring
 * a read collection for an open unit. The handlers share the four managers, which are built in
 * init phase 1 and destroyed in deinit phase 6.
 */
#include "OSUtil.h"
#include "ResultDataSignalProcess.h"

#include "Assertion.h"
#include "CloseResultCuSignal.h"
#include "CoreConfiguration.h"
#include "DataCollection.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "OpenCuInfoManager.h"
#include "OpenCuInformation.h"
#include "OpenResultCuSignal.h"
#include "RegisterResultSourceSignal.h"
#include "ResultDataCommands.h"
#include "ResultDataId.h"
#include "RingBufferAccess.h"
#include "RingBufferManager.h"
#include "RingBufferStructuring.h"
#include "RingBufferStructuringFinder.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SegmentOperator.h"
#include "SendResultDataSignal.h"
#include "SigPlain.h"
#include "SigSimStorageProcessStop.h"
#include "SignalHandle.h"
#include "SimStorageProcess.h"
#include "SourceInfoManager.h"
#include "SourceInformation.h"
#include "StorageResultDataFlushSignal.h"
#include "StorageResultDataSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <list>
#include <memory>

namespace
{
TraceScope openCloseScope("ResultDataOpenCloseCu");
TraceScope plainScope("ResultDataPlain");
TraceScope processScope("ResultDataProcess");
TraceScope registerScope("ResultDataRegister");
TraceScope sendScope("ResultDataSend");
TraceScope startStopScope("ResultDataStartStop");
TraceScope storageScope("ResultDataStorage");
TraceScope flushScope("ResultDataStorageFlush");
TraceScope storageTimeScope("ResultDataStorageTime");

constexpr int16_t BLOCKS_PER_DATA_COLLECTION = 20;
// Used only to work out the smallest administration area of a collection. The number of records
// that really fit depends on their sizes.
constexpr uint32_t RECORDS_PER_DATA_COLLECTION = 20;
constexpr int16_t FAT_ENTRY_SIZE = 12;
constexpr int16_t MAX_SEGMENTS = 100;
constexpr int16_t MIN_SEGMENTS = 10;
constexpr int16_t MAX_DATA_COLLECTIONS = 1024;
constexpr int32_t BRACKETS = 100;
constexpr const char* MEDIUM = "RAM";

// The core part "ResultDataSignalProcess" of every dynamic core, made on the core main's thread, in the
// core's block: its storage is as large as the core's configuration says.
class ResultDataProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override
    {
        // There may be no current configuration, in which case the default storage size applies.
        const CoreConfiguration* configuration = CoreConfiguration::Current();
        return new ResultDataSignalProcess(-1, configuration != nullptr
                                                   ? configuration->GetResultStorageSize()
                                                   : CoreConfiguration::DEFAULT_RESULT_STORAGE_SIZE);
    }
};

// Objects at namespace scope in one file are built in the order of their definition. The maker has
// to stay above the registrar, which is given it.
ResultDataProcessMaker processMaker;
const DynamicCoreParts::ProcessRegistrar processRegistrar("ResultDataSignalProcess", processMaker);
}  // namespace

ResultDataSignalProcess::ResultDataSignalProcess(int32_t unused, uint32_t storageSize)
    : AppProcess("ResultDataSignalProcess", PRIORITY, STACK_SIZE, 1), unused(unused), storageSize(storageSize)
{
}

ResultDataSignalProcess::~ResultDataSignalProcess()
{
    // The handlers touch the members: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // After a completed deinit phase 6 the timer is null and the storage process is normally gone.
    // These tests cover a process destroyed without that phase, or one whose storage process could
    // not be ended there.
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
    if (storageProcess)
        (void)OSUtil::KillProcess(storageProcess->GetPid(), OSUtil::WAIT_INFINITE);
}

// signalCast gives null for a signal of another class, so the first matching branch takes the
// signal. Each handler is responsible for freeing, returning, keeping or finalizing it, and what
// no branch knows goes to handleSystemSignal.
void ResultDataSignalProcess::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<SendResultDataSignal>(signal))
        SendResultData(request);
    else if (auto* registration = signalCast<RegisterResultSourceSignal>(signal))
        RegisterResultSource(registration);
    else if (auto* open = signalCast<OpenResultCuSignal>(signal))
        OpenResultCu(open);
    else if (auto* close = signalCast<CloseResultCuSignal>(signal))
        CloseResultCu(close);
    else if (auto* record = signalCast<StorageResultDataSignal>(signal))
        StoreData(record);
    else if (auto* flush = signalCast<StorageResultDataFlushSignal>(signal))
        Flush(flush);
    else if (auto* reply = signalCast<SigPlain>(signal))
        ResultDataSigPlain(reply);
    else if (auto* list = signalCast<ListSignal>(signal))
        HandleList(list);
    else if (auto* command = signalCast<TotabSignal>(signal))
        HandleTotab(command);
    else if (auto* analysis = signalCast<RunTimerAnalysisStartSignal>(signal))
        StartBrackets(analysis, "Ana");
    else if (auto* run = signalCast<RunTimerRunStartSignal>(signal))
        StartBrackets(run, "Run");
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        // The tick carries nothing that is needed, so it is freed before the work starts.
        signal->free();
        TimeSignalStorageData();
    }
    else
        handleSystemSignal(signal);
}

// Phase 1 builds the storage and the managers, and phase 2 connects the process to parser, run
// timer and clock. The base handler is called in each phase, after the work done here.
void ResultDataSignalProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        // The storage process takes no part in the phases of the core.
        AppProcess::SetInitSignal(nullptr);
        InitProcess();
        // Put back before the base handler runs, as the null was meant for the start of the
        // storage process alone.
        AppProcess::SetInitSignal(signal);
    }
    else if (signal->getPhase() == 2)
    {
        RegisterResultDataCommands(GetPid());
        // The run timer is optional. Without it this process does not register for analysis and
        // run starts, and the rest of the phase goes on.
        if (const int32_t runTimer = signal->getPid("RunTimer", true); runTimer > 0)
        {
            OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, false), runTimer);
            auto* runs = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, false);
            // Set on the run registration alone; the analysis registration is sent without this
            // call.
            runs->setNoAcknowledge();
            OSUtil::Send(runs, runTimer);
        }
        OSUtil::SetTimeBase(static_cast<int32_t>(TIMER_INTERVAL_MS));
        // The timer drives TimeSignalStorageData, which writes out collections that fill too
        // slowly. It starts in phase 2, after phase 1 has built the managers.
        timer = OSUtil::SetTimer(TIMER_INTERVAL_MS, 0, -1, nullptr);
    }
    AppProcess::DefaultInitHandler(signal);
}

// Takes everything down in phase 6 and leaves the other phases to the base handler.
void ResultDataSignalProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
    {
        if (storageProcess)
        {
            // The storage process is told to stop and then waited for before the managers go, so
            // that it no longer works on their buffers.
            OSUtil::Send(new SigSimStorageProcessStop(), storageProcess->GetPid());
            // The object is given up only when its process has ended. Otherwise it is kept, and
            // the destructor tries again.
            if (OSUtil::KillProcess(storageProcess->GetPid(), OSUtil::WAIT_INFINITE))
                storageProcess.reset();
        }
        // The managers go in the reverse order of their construction in InitProcess.
        segmentOperator.reset();
        openCuInfoManager.reset();
        sourceInfoManager.reset();
        ringBufferManager.reset();
        if (timer != nullptr)
        {
            OSUtil::KillTimer(timer);
            timer = nullptr;
        }
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Starts the storage process, asks it for its size and gives the usable block range. With 1000
// blocks, first is 1 and last is 999. On failure last is left as it was.
bool ResultDataSignalProcess::StartRingBufferProcess(std::string& medium, int32_t& first, int32_t& last)
{
    medium.clear();
    // Block 0 is left out because RingBufferAccess::SetRequest refuses a request that starts
    // there.
    first = 1;
    storageProcess = std::make_unique<SimStorageProcess>(storageSize);
    storageProcess->Start();
    // This call waits for the storage process to answer, so the process has to be started first.
    const uint32_t blocks = RingBufferAccess::ExamineMedium(storageProcess->GetPid());
    TRACE_STREAM(processScope, 1, "ResultDataSignalProcess:StartRingBufferProcess RingRAM Blocks = " << blocks);
    medium = MEDIUM;
    if (blocks == 0)
    {
        PANIC("ResultDataSignalProcess::StartRingBufferProcess");
        return false;
    }
    last = static_cast<int32_t>(blocks) - 1;
    return true;
}

// Builds the managers in the order of their needs: storage process, block range, structuring, then
// the objects sized by it. A failed step returns early and leaves the managers that follow null.
void ResultDataSignalProcess::InitProcess()
{
    const auto adminSize = static_cast<int16_t>(DataCollection::MinAdminSize(RECORDS_PER_DATA_COLLECTION));
    std::string medium;
    if (!StartRingBufferProcess(medium, firstBlock, lastBlock))
        return;
    // first is 1 here, so this refuses a medium of one or two blocks: two blocks give last = 1,
    // which is not above first. Three blocks give last = 2 and pass.
    if (firstBlock == 0 || lastBlock == 0 || firstBlock >= lastBlock)
    {
        PANIC("ResultDataSignalProcess::Init");
        return;
    }
    TRACE_STREAM(processScope, 1,
                 "ResultDataSignalProcess: Init"
                     << "\n\t" << medium << " Ring Buffer first block=" << firstBlock << " last block=" << lastBlock
                     << "\n\tMin admin size within a data collection = " << adminSize << " Bytes"
                     << "\n\tSize per fat segment entry = " << FAT_ENTRY_SIZE << " Bytes");
    RingBufferStructuringFinder finder;
    std::unique_ptr<RingBufferStructuring> structuring = finder.FindBestPossibleRingBufferStructuring(
        static_cast<uint32_t>(firstBlock), static_cast<uint32_t>(lastBlock), BLOCKS_PER_DATA_COLLECTION,
        MAX_SEGMENTS, MIN_SEGMENTS, FAT_ENTRY_SIZE, adminSize, MAX_DATA_COLLECTIONS, {4, 8, 10, 16, 32, 50, 64});
    // A null structuring means that no division of the block range meets the limits given above.
    if (structuring == nullptr)
    {
        PANIC("ResultDataSignalProcess::Init ring buffer structuring.");
        return;
    }
    ringBufferManager = std::make_unique<RingBufferManager>(storageProcess->GetPid(), std::move(structuring), medium);
    // Asked from the manager, since the structuring has been moved into it and the local pointer
    // is empty.
    const uint16_t collectionSize = ringBufferManager->GetDataCollectionSize();
    // A source can use what the administration area leaves of a collection, so both sizes have to
    // come from the same adminSize.
    sourceInfoManager = std::make_unique<SourceInfoManager>(static_cast<uint16_t>(collectionSize - adminSize));
    openCuInfoManager = std::make_unique<OpenCuInfoManager>();
    segmentOperator = std::make_unique<SegmentOperator>(
        static_cast<uint16_t>(ringBufferManager->GetNumberOfSegments()),
        static_cast<uint16_t>(ringBufferManager->GetDataCollectionsPerSegment()), collectionSize, BRACKETS);
}

// SegmentOperator only collects its requests, and this method passes them on. Handlers that may
// have caused a read or a write call it near their end.
void ResultDataSignalProcess::ForwardRingBufferRequests()
{
    std::list<ReStoRecordBase*> requests;
    segmentOperator->CollectRequests(requests);
    while (!requests.empty())
    {
        // Requests are taken from the back, so the last one in the list is submitted first.
        // pop_back drops only the pointer, not the request.
        ringBufferManager->SetRingBufferRequest(requests.back());
        requests.pop_back();
    }
}

void ResultDataSignalProcess::RegisterResultSource(RegisterResultSourceSignal* signal)
{
    SignalHandle<RegisterResultSourceSignal> held(signal);
    TRACE_STREAM(registerScope, 1,
                 " RegisterResultSourceSignal:\tProcess Id: " << signal->getSender() << " CU-Name: "
                                                              << signal->GetCuName()
                                                              << " MaxRecordSize: " << signal->GetMaxRecordSize());
    // The sender's process id is stored with the source. StoreData and Flush find the source by
    // it, so a source has to send its records from the process that registered it.
    const int32_t sourceId =
        sourceInfoManager->Register(signal->GetCuName(), signal->getSender(), signal->GetMaxRecordSize());
    if (sourceId == 0)
    {
        // A refused source is known nowhere: registering id 0 would give every refused source one id.
        PANIC("ResultDataSignalProcess: Registration failed");
        return;
    }
    segmentOperator->AddNewSource(signal->GetCuName(), sourceId);
}

// Gives a replaced collection to SegmentOperator to be written. A null collection means that there
// was nothing to replace, and nothing happens.
void ResultDataSignalProcess::HandOver(std::unique_ptr<DataCollection> collection, const ResultDataId& id)
{
    if (collection == nullptr)
        return;
    const int16_t reused = segmentOperator->HandOverWrittenDataCollection(collection, id);
    // When a segment is used again, its old contents are no longer valid, so reads and writes
    // still waiting for it are cancelled.
    if (reused != SegmentOperator::NO_SEGMENT)
        ringBufferManager->CancelRequestsOfSegment(reused);
}

// Copies one record into the open collection of its source. If that asks for a new collection, a
// free one is attached, the copy is tried once more and the replaced collection is handed over.
void ResultDataSignalProcess::StoreData(StorageResultDataSignal* signal)
{
    SignalHandle<StorageResultDataSignal> held(signal);
    SourceInformation* source = sourceInfoManager->FindByProcessId(signal->getSender());
    if (source == nullptr)
    {
        PANIC("ResultDataSignalProcess: Storage Data");
        return;
    }
    TRACE_STREAM(storageScope, 1,
                 "StorageResultDataSignal:  '" << source->GetName() << "' PID: " << signal->getSender()
                                               << " BatchID: " << signal->GetBatchId() << " AnaID: "
                                               << signal->GetAnaId() << " RunID: " << signal->GetRunId());
    uint8_t* bytes = nullptr;
    uint16_t length = 0;
    bool owns = false;
    signal->TakeData(bytes, length, owns);
    // Frees the bytes at the end only if TakeData passed on their ownership. Otherwise the pointer
    // is null and the bytes are not deleted here.
    const std::unique_ptr<uint8_t[]> owned(owns ? bytes : nullptr);
    std::unique_ptr<DataCollection> previous;
    ResultDataId previousId;
    SourceInformation::CopyResult result = source->CopyResultDataToCollection(bytes, length, signal->GetId());
    // A record never needs more than one fresh collection; a second refusal means it cannot be stored.
    if (result == SourceInformation::CopyResult::COLLECTION_NEEDED)
    {
        // previousId receives the id that belongs to the replaced collection, which may differ
        // from the id of the record now being stored.
        previous = source->AttachEmptyDataRecord(segmentOperator->GetFreeDataCollection(), previousId);
        result = source->CopyResultDataToCollection(bytes, length, signal->GetId());
    }
    if (result == SourceInformation::CopyResult::STORED)
        ++recordCount;
    // If the first copy succeeded, previous is still null and HandOver returns at once.
    HandOver(std::move(previous), previousId);
    ForwardRingBufferRequests();
}

// Closes a partly filled collection by putting an empty one in its place. Callers check first that
// it has entries and forward the requests afterwards.
void ResultDataSignalProcess::StoreOpenDataCollection(SourceInformation& source)
{
    ResultDataId previousId;
    // HandOver takes the id by reference, so it sees what AttachEmptyDataRecord writes into
    // previousId, in whatever order the arguments are evaluated.
    HandOver(source.AttachEmptyDataRecord(segmentOperator->GetFreeDataCollection(), previousId), previousId);
}

void ResultDataSignalProcess::Flush(StorageResultDataFlushSignal* signal)
{
    SignalHandle<StorageResultDataFlushSignal> held(signal);
    SourceInformation* source = sourceInfoManager->FindByProcessId(signal->getSender());
    if (source == nullptr)
    {
        PANIC("ResultDataSignalProcess: Storage Flush Data");
        return;
    }
    const uint32_t entries = source->GetNumberOfOpenEntries();
    TRACE_STREAM(flushScope, 1,
                 "StorageResultDataFlushSignal:\t'" << source->GetName() << "' PID: " << signal->getSender()
                                                    << " Entries=" << entries);
    // An empty collection stays attached, so a flush without waiting records costs no space in the
    // ring buffer.
    if (entries == 0)
        return;
    StoreOpenDataCollection(*source);
    ForwardRingBufferRequests();
}

void ResultDataSignalProcess::TimeSignalStorageData()
{
    // A tick may already be waiting when deinit phase 6 destroys the managers, so it can arrive
    // after they are gone.
    if (sourceInfoManager == nullptr)
        return;
    // Id 0 marks a refused registration and belongs to no source, so it can serve as the starting
    // point of the walk.
    for (SourceInformation* source = sourceInfoManager->GetNext(0); source != nullptr;
         source = sourceInfoManager->GetNext(source->GetSourceId()))
    {
        const uint32_t entries = source->GetNumberOfOpenEntries();
        // The entries are tested first, so the tick counter is not raised for a source without
        // open records. Waiting time counts only while there is something to write.
        if (entries == 0 || source->IncreaseTickCounter() < TICKS_BEFORE_WRITE)
            continue;
        TRACE_STREAM(storageTimeScope, 1, "TimeSignalStorageData:\t'" << source->GetName() << " Entries=" << entries);
        StoreOpenDataCollection(*source);
    }
    // One call after the loop forwards the requests of all sources written in this tick.
    ForwardRingBufferRequests();
}

void ResultDataSignalProcess::OpenResultCu(OpenResultCuSignal* signal)
{
    TRACE_STREAM(openCloseScope, 1,
                 " OpenResultCuSignal:\t'" << signal->GetSourceName() << "'"
                                           << " ControllerId: " << signal->GetControllerId()
                                           << " Cud: " << signal->GetCuId());
    const SourceInformation* source = sourceInfoManager->FindByName(signal->GetSourceName());
    const int32_t result = openCuInfoManager->Open(signal->GetControllerId(), signal->GetCuId(), source);
    // source may be null after the lookup and is used only after OPENED, so Open must not give
    // that result for a null source.
    if (result == OpenCuInfoManager::OPENED)
        segmentOperator->OpenSourceForReadAccess(signal->GetControllerId(), signal->GetCuId(), source->GetSourceId());
    // The same signal carries the result back, which is why no SignalHandle holds it here.
    signal->SetResult(result);
    signal->ReturnToSender();
}

void ResultDataSignalProcess::CloseResultCu(CloseResultCuSignal* signal)
{
    SignalHandle<CloseResultCuSignal> held(signal);
    OpenCuInformation* unit = openCuInfoManager->Find(signal->GetCuId());
    if (unit == nullptr)
    {
        TRACE_STREAM(openCloseScope, 1, " CloseResultCuSignal:\tCuId: " << signal->GetCuId() << " not exist");
        return;
    }
    TRACE_STREAM(openCloseScope, 1,
                 " CloseResultCuSignal:"
                     << "\t'" << unit->GetSourceName() << "(" << unit->GetSourceId() << ")'"
                     << " ControllerId: " << unit->GetControllerId() << " CuId: " << unit->GetCuId());
    // Read access ends and the held collection goes back before Close, because unit is not to be
    // used after that.
    segmentOperator->CloseSourceReadAccess(unit->GetCuId(), unit->GetSourceId());
    std::unique_ptr<DataCollection> heldCollection = unit->TakeDataCollection();
    segmentOperator->ReturnDataCollection(heldCollection);
    openCuInfoManager->Close(signal->GetCuId());
}

// Asks for the next records of an open unit. The signal is freed here if it is refused; otherwise
// it goes to the unit, and this method no longer touches it.
void ResultDataSignalProcess::SendResultData(SendResultDataSignal* signal)
{
    OpenCuInformation* unit = openCuInfoManager != nullptr ? openCuInfoManager->Find(signal->GetCuId()) : nullptr;
    if (unit == nullptr)
    {
        TRACE_STREAM(sendScope, 1, "ResultData SendSig: CuId not exist:\tCuId" << signal->GetCuId());
        signal->free();
        return;
    }
    // The reply buffer has to hold the largest record of the source, whatever the size of the next
    // one. With a maximum of 200 bytes, a capacity of 199 is refused.
    if (signal->GetCapacity() < unit->GetMaxRecordSize())
    {
        PANIC("ResultDataSignalProcess: SendResultDataSignal");
        signal->free();
        return;
    }
    // True means that data has to be fetched from the ring buffer. On false no read is requested.
    if (unit->AddRequest(signal))
    {
        segmentOperator->SetReadDataRequest(unit->GetCuId());
        ForwardRingBufferRequests();
    }
}

// Finishes one ring buffer access: the answer is matched to its request, SegmentOperator completes
// it, and a collection that was read goes to its unit.
void ResultDataSignalProcess::ResultDataSigPlain(SigPlain* signal)
{
    SignalHandle<SigPlain> held(signal);
    TRACE_STREAM(plainScope, 1, "ResultDataSigPlain: Get answere from the ring buffer.");
    ReStoRecordBase* request = ringBufferManager->GetRequestReply(*signal);
    std::unique_ptr<DataCollection> collection = segmentOperator->HandOverFinishedRingBufferAccess(request);
    if (collection != nullptr)
    {
        // The unit may have been closed while the read was under way. Its collection then goes
        // straight back to SegmentOperator.
        OpenCuInformation* unit = openCuInfoManager->Find(collection->GetCuId());
        std::unique_ptr<DataCollection> notNeeded =
            unit != nullptr ? unit->EnterDataCollectionRecord(std::move(collection)) : std::move(collection);
        segmentOperator->ReturnDataCollection(notNeeded);
    }
    // Finishing one access can make the next one possible, so new requests are forwarded after
    // each answer.
    ForwardRingBufferRequests();
}

// Serves analysis and run starts alike; kind only changes the trace text.
void ResultDataSignalProcess::StartBrackets(RunTimerNotificationSignal* signal, const char* kind)
{
    ResultDataId id(static_cast<uint32_t>(signal->getBatchId()), static_cast<uint32_t>(signal->getAnalysisId()),
                    static_cast<uint32_t>(signal->getRunId()));
    id.BatchExtra = static_cast<uint32_t>(signal->getBatchCount());
    id.AnaExtra = static_cast<uint32_t>(signal->getAnalysisCount());
    id.RunExtra = static_cast<uint32_t>(signal->getRunCount());
    id.TimeStamp = static_cast<uint32_t>(signal->getSeconds());
    TRACE_STREAM(startStopScope, 1,
                 "ResultStorage: recv " << kind << " Start"
                                        << " " << id.BatchID << ", " << id.AnaID << ", " << id.RunID << ", "
                                        << id.TimeStamp << ", " << id.BatchExtra << ", " << id.AnaExtra << ", "
                                        << id.RunExtra);
    // Without a SegmentOperator the start is not recorded, but the signal is still finalized.
    if (segmentOperator)
        segmentOperator->StartBrackets(id);
    signal->Finalize();
}
