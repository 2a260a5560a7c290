#include "OSUtil.h"
#include "ResultDataSignalProcess.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "RegisterResultSourceSignal.h"
#include "SignalHandle.h"
#include "StorageResultDataFlushSignal.h"
#include "StorageResultDataSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <memory>

namespace
{
TraceScope registerScope("ResultDataRegister");
TraceScope storageScope("ResultDataStorage");
TraceScope flushScope("ResultDataStorageFlush");

// The core part "ResultDataSignalProcess" of every dynamic core, made on the core main's thread, in the
// core's block: its storage is as large as the core's configuration says.
class ResultDataProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override
    {
        const CoreConfiguration* configuration = CoreConfiguration::Current();
        return new ResultDataSignalProcess(-1, configuration != nullptr
                                                   ? configuration->GetResultStorageSize()
                                                   : CoreConfiguration::DEFAULT_RESULT_STORAGE_SIZE);
    }
};

ResultDataProcessMaker processMaker;
const DynamicCoreParts::ProcessRegistrar processRegistrar("ResultDataSignalProcess", processMaker);
}  // namespace

ResultDataSignalProcess::ResultDataSignalProcess(int32_t unused, uint32_t storageSize)
    : AppProcess("ResultDataSignalProcess", PRIORITY, STACK_SIZE, 0), unused(unused), storageSize(storageSize)
{
}

ResultDataSignalProcess::~ResultDataSignalProcess()
{
    // The handlers touch the members: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void ResultDataSignalProcess::sigHandler(SigBase* signal)
{
    if (auto* registration = signalCast<RegisterResultSourceSignal>(signal))
        RegisterResultSource(registration);
    else if (auto* record = signalCast<StorageResultDataSignal>(signal))
        StoreData(record);
    else if (auto* flush = signalCast<StorageResultDataFlushSignal>(signal))
        Flush(flush);
    else
        handleSystemSignal(signal);
}

const ResultDataSignalProcess::Source* ResultDataSignalProcess::FindSource(int32_t pid) const
{
    for (const Source& source : sources)
    {
        if (source.pid == pid)
            return &source;
    }
    return nullptr;
}

void ResultDataSignalProcess::RegisterResultSource(RegisterResultSourceSignal* signal)
{
    SignalHandle<RegisterResultSourceSignal> held(signal);
    TRACE_STREAM(registerScope, 1,
                 " RegisterResultSourceSignal:\tProcess Id: " << signal->getSender() << " CU-Name: "
                                                              << signal->GetCuName()
                                                              << " MaxRecordSize: " << signal->GetMaxRecordSize());
    MutexLock lock(mutex);
    if (FindSource(signal->getSender()) != nullptr)
    {
        PANIC("ResultDataSignalProcess: Registration failed");
        return;
    }
    sources.push_back({signal->GetCuName(), signal->getSender(), signal->GetMaxRecordSize()});
}

void ResultDataSignalProcess::StoreData(StorageResultDataSignal* signal)
{
    SignalHandle<StorageResultDataSignal> held(signal);
    uint8_t* bytes = nullptr;
    uint16_t length = 0;
    bool owns = false;
    signal->TakeData(bytes, length, owns);
    const std::unique_ptr<uint8_t[]> owned(owns ? bytes : nullptr);
    MutexLock lock(mutex);
    const Source* source = FindSource(signal->getSender());
    if (source == nullptr)
    {
        PANIC("ResultDataSignalProcess: Storage Data");
        return;
    }
    TRACE_STREAM(storageScope, 1,
                 "StorageResultDataSignal:  '" << source->name << "' PID: " << source->pid
                                               << " BatchID: " << signal->GetBatchId() << " AnaID: "
                                               << signal->GetAnaId() << " RunID: " << signal->GetRunId());
    if (records.size() == RECORD_LIMIT)
        records.pop_front();
    records.push_back({source->name, signal->GetId(), std::vector<uint8_t>(bytes, bytes + length)});
    ++recordCount;
}

void ResultDataSignalProcess::Flush(StorageResultDataFlushSignal* signal)
{
    SignalHandle<StorageResultDataFlushSignal> held(signal);
    MutexLock lock(mutex);
    const Source* source = FindSource(signal->getSender());
    if (source == nullptr)
    {
        PANIC("ResultDataSignalProcess: Storage Flush Data");
        return;
    }
    TRACE_STREAM(flushScope, 1, "StorageResultDataFlushSignal:\t'" << source->name << "' PID: " << source->pid);
    ++flushCount;
}

std::vector<ResultDataSignalProcess::Source> ResultDataSignalProcess::Sources() const
{
    MutexLock lock(mutex);
    return sources;
}

std::vector<ResultDataSignalProcess::Record> ResultDataSignalProcess::Records() const
{
    MutexLock lock(mutex);
    return {records.begin(), records.end()};
}

uint64_t ResultDataSignalProcess::RecordCount() const
{
    MutexLock lock(mutex);
    return recordCount;
}

uint64_t ResultDataSignalProcess::FlushCount() const
{
    MutexLock lock(mutex);
    return flushCount;
}
