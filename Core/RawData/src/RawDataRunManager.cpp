/*
 * Puts the records of overlapping runs into run order and sends them to the result process. The
 * run with the lowest id is treated as the oldest: its records go out at once, while those of
 * later runs wait in their RawDataRun. Whenever a run stops or a source ends, SendCompletedRuns
 * closes and sends the finished runs at the front. Analysis boundaries that arrive while runs are
 * open are tied to the newest run, which keeps them in order. A map of run managers by block lets
 * the dump command find the one to print.
 */
#include "OSUtil.h"
#include "RawDataRunManager.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RawDataRun.h"
#include "RawDataRunRecord.h"
#include "RawDataRunRecordBuffer.h"
#include "SigTraceFuncExecute.h"
#include "StorageResultDataFlushSignal.h"
#include "StorageResultDataSignal.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "Trace.h"
#include "TraceScope.h"

#include <cstdio>
#include <string>

namespace
{
TraceScope runManagerScope("RawDataRunManagerTrace");

// The run manager of each block with the process whose thread it runs on.
struct BlockEntry
{
    RawDataRunManager* runManager = nullptr;
    int32_t pid = 0;
};

struct RunManagerBlocks
{
    Mutex mutex;
    BlockMap<BlockEntry> map GUARDED_BY(mutex);
};

// The static inside the function is built on first use, so a manager created during static
// initialisation elsewhere still finds it ready.
RunManagerBlocks& runManagerBlocks()
{
    static RunManagerBlocks blocks;
    return blocks;
}

// A dump line of at most 100 characters: the sources that do not fit are left out.
std::string sourceLine(const char* title, const std::set<uint16_t>& sources)
{
    constexpr size_t LINE_SIZE = 100;
    std::string line = title;
    for (uint16_t source : sources)
    {
        // A 16-bit source has at most 5 digits, which with the space and the terminator take 7 of
        // the 8 bytes.
        char number[8];
        const int length = std::snprintf(number, sizeof number, "%d ", source);
        // After a title of 21 characters, 13 sources of five digits fit: 21 + 13 * 6 = 99, and the
        // next would reach 105.
        if (line.size() + static_cast<size_t>(length) >= LINE_SIZE)
            break;
        line += number;
    }
    return line;
}

// "RawDataRunManagerDump([blockID])": the block's runs, written on the thread of the block's raw-data
// manager, which alone changes them. From any other thread the call goes to that process and runs
// when it frees the call.
int dumpRunManager(StringTokenizer& arguments)
{
    int block = OSUtil::GetCurrentBlock();
    if (arguments.Count() > 0 && !arguments.GetInt(0, block))
        return TraceFunction::PARAMETER_ERROR;
    // The entry is copied out so that the lock ends before the dump or the send; its manager stays
    // null if the block is not in the map.
    BlockEntry entry;
    {
        RunManagerBlocks& blocks = runManagerBlocks();
        MutexLock lock(blocks.mutex);
        if (blocks.map.Contains(block))
            entry = blocks.map.Get(block);
    }
    if (entry.runManager == nullptr)
    {
        // A block id typed in the shell that has no run manager is reported, not fatal.
        TRACE_FORCE_STREAM("Block not found");
        return TraceFunction::SUCCESS;
    }
    if (OSUtil::GetCurrentPid() != entry.pid)
    {
        // The block number is put into the forwarded text, because the default there would be the
        // receiving process's own current block.
        OSUtil::Send(new SigTraceFuncExecute("call RawDataRunManagerDump(" + std::to_string(block) + ")"), entry.pid);
        return TraceFunction::SUCCESS;
    }
    entry.runManager->Dump();
    return TraceFunction::SUCCESS;
}

TraceFunction dumpFunction(&dumpRunManager, "RawDataRunManagerDump([blockID])");

void setMember(std::set<uint16_t>& members, uint16_t source, bool member)
{
    if (member)
        members.insert(source);
    else
        members.erase(source);
}

// A boundary record of the header alone, belonging to the record's run.
void buildBoundary(RawDataRunRecordBuffer& buffer, RawDataHeader& header, const RawDataRunRecord& record)
{
    // The caller must have filled the header already, since Finish writes its fields into the
    // record.
    buffer.SetHeader(header);
    buffer.Finish();
    buffer.SetRunId(static_cast<int32_t>(record.GetRunId()));
}
}  // namespace

RawDataRunManager::RawDataRunManager(int32_t resultProcess)
    : resultProcess(resultProcess), runStopHeader(4), analysisStopHeader(2)
{
    // The entry stores the constructing process, so the manager must be created on the thread that
    // will run it, or dumpRunManager would forward to another one.
    RunManagerBlocks& blocks = runManagerBlocks();
    MutexLock lock(blocks.mutex);
    blocks.map.Insert(OSUtil::GetCurrentBlock(), BlockEntry{this, OSUtil::GetCurrentPid()});
}

RawDataRunManager::~RawDataRunManager()
{
    RunManagerBlocks& blocks = runManagerBlocks();
    MutexLock lock(blocks.mutex);
    // Only this run manager's own entry goes: a second one of the block (a test's) keeps its own.
    for (int index = 0; index < BlockMap<BlockEntry>::SLOT_COUNT; ++index)
    {
        auto& slot = blocks.map.SlotAt(index);
        if (slot.block != BlockMap<BlockEntry>::FREE_BLOCK && slot.value.runManager == this)
        {
            slot.block = BlockMap<BlockEntry>::FREE_BLOCK;
            slot.value = BlockEntry{};
            return;
        }
    }
    PANIC("Block not found");
}

void RawDataRunManager::SetSignalSourceVisible(uint16_t source, bool visible)
{
    setMember(visibleSignalSources, source, visible);
}

void RawDataRunManager::SetScanSourceVisible(uint16_t source, bool visible)
{
    setMember(visibleScanSources, source, visible);
}

void RawDataRunManager::StoreRecord(std::unique_ptr<RawDataRecordBuffer> buffer, int32_t batchId, int32_t analysisId,
                                    int32_t runId)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // The address is fetched before Release, which leaves the buffer without it; from then on the
    // signal carries the block. The length fits 16 bits because the buffer's capacity does.
    buffer->GetData(data, length);
    buffer->Release();
    auto* signal = new StorageResultDataSignal();
    signal->SetData(data, static_cast<uint16_t>(length), true);
    signal->SetId(static_cast<uint32_t>(batchId), static_cast<uint32_t>(analysisId), static_cast<uint32_t>(runId));
    OSUtil::Send(signal, resultProcess);
}

void RawDataRunManager::Flush()
{
    OSUtil::Send(new StorageResultDataFlushSignal(), resultProcess);
}

void RawDataRunManager::SendRecord(std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    auto run = runs.find(buffer->GetRunId());
    if (run == runs.end())
    {
        buffer.reset();
        PANIC("RawData: Didn't find run");
        return;
    }
    // With runs 5 and 6 open, a record of 5 is sent now and one of 6 is queued. Sending directly
    // keeps the order because the first run's queue is already empty: SendCompletedRuns drains it
    // when a run moves to the front.
    if (run == runs.begin())
    {
        const RawDataRun& oldest = *run->second;
        StoreRecord(std::move(buffer), oldest.GetBatchId(), oldest.GetAnalysisId(), oldest.GetRunId());
        return;
    }
    run->second->AddRecord(std::move(buffer));
}

void RawDataRunManager::RunStart(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer,
                                 bool simulated)
{
    const auto runId = static_cast<int32_t>(record.GetRunId());
    runStartHeader.Fill(record.analysisId, record.secondId, runId, record.GetTicks(), simulated ? 1 : 0);
    buildBoundary(*buffer, runStartHeader, record);
    // The run must be in the map before SendRecord looks it up for its own start record. An entry
    // already there under the same id is replaced, along with the records it still holds.
    runs[runId] = std::make_unique<RawDataRun>(visibleSignalSources, visibleScanSources, record.batchId,
                                               record.analysisId, runId);
    SendRecord(std::move(buffer));
    TRACE_STREAM(runManagerScope, 1, "RunManager: create run " << runId << " (" << runId << ")");
}

void RawDataRunManager::AnalysisStart(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    analysisStartHeader.Fill(timeBase, record.batchId, record.analysisWord, record.analysisId, record.timeSeconds,
                             static_cast<int16_t>(record.timeMilliseconds), record.GetTicks());
    buildBoundary(*buffer, analysisStartHeader, record);
    // While runs are open the start must not pass their records, so the newest run keeps it until
    // it is closed and emptied. Its ids go along because they may differ from that run's own.
    if (!runs.empty())
    {
        RawDataRun& newest = *runs.rbegin()->second;
        newest.SetNextAnalysisStart(std::move(buffer), record.batchId, record.analysisId);
        TRACE_STREAM(runManagerScope, 1,
                     "RunManager: enter start for ana " << record.analysisId << " (" << record.analysisId
                                                        << ") into run " << newest.GetRunId());
        return;
    }
    StoreRecord(std::move(buffer), record.batchId, record.analysisId, static_cast<int32_t>(record.GetRunId()));
    TRACE_STREAM(runManagerScope, 1,
                 "RunManager: send start for ana " << record.analysisId << " (" << record.analysisId << ")");
}

void RawDataRunManager::AnalysisStop(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    analysisStopHeader.Fill(record.analysisId, record.secondId, static_cast<int32_t>(record.GetRunId()),
                            record.GetTicks());
    buildBoundary(*buffer, analysisStopHeader, record);
    // The newest run's Close queues this stop behind the run's own. With no run left it is sent at
    // once, and this method has to flush itself.
    if (!runs.empty())
    {
        RawDataRun& newest = *runs.rbegin()->second;
        newest.SetAnalysisStopRecord(std::move(buffer));
        TRACE_STREAM(runManagerScope, 1,
                     "RunManager: enter stop for ana " << record.analysisId << " (" << record.analysisId
                                                       << ") into run " << newest.GetRunId());
        return;
    }
    StoreRecord(std::move(buffer), record.batchId, record.analysisId, static_cast<int32_t>(record.GetRunId()));
    TRACE_STREAM(runManagerScope, 1,
                 "RunManager: send stop for ana " << record.analysisId << " (" << record.analysisId << ")");
    Flush();
}

void RawDataRunManager::RunStop(const RawDataRunRecord& record, std::unique_ptr<RawDataRunRecordBuffer> buffer)
{
    const auto runId = static_cast<int32_t>(record.GetRunId());
    runStopHeader.Fill(record.analysisId, record.secondId, runId, record.GetTicks());
    buildBoundary(*buffer, runStopHeader, record);
    auto run = runs.find(runId);
    if (run == runs.end())
    {
        buffer.reset();
        PANIC("RawData: Didn't find run");
        return;
    }
    // The stop record is set aside and not queued, since sources may still add records to this
    // run; Close appends it behind them.
    run->second->SetStopRecord(std::move(buffer));
    TRACE_STREAM(runManagerScope, 1, "RunManager: received stop for run " << runId << " (" << runId << ")");
    SendCompletedRuns();
}

void RawDataRunManager::SignalSourceEnded(uint16_t source, uint32_t runId)
{
    auto run = runs.find(static_cast<int32_t>(runId));
    if (run != runs.end())
        run->second->RemoveSignalSource(source);
    SendCompletedRuns();
}

void RawDataRunManager::ScanSourceEnded(uint16_t source, uint32_t runId)
{
    auto run = runs.find(static_cast<int32_t>(runId));
    if (run != runs.end())
        run->second->RemoveScanSource(source);
    SendCompletedRuns();
}

void RawDataRunManager::StoreRunRecords(RawDataRun& run)
{
    int32_t batchId = 0;
    int32_t analysisId = 0;
    int32_t runId = 0;
    // Each call sets the three ids afresh, because the last record may belong to the next analysis
    // and not to this run.
    while (std::unique_ptr<RawDataRunRecordBuffer> record = run.NextRecord(batchId, analysisId, runId))
        StoreRecord(std::move(record), batchId, analysisId, runId);
}

void RawDataRunManager::SendCompletedRuns()
{
    if (runs.empty())
        return;
    // Only the front of the map is tested: if run 6 is complete while 5 is not, 6 waits. If 5 and
    // 6 are complete and 7 is not, 5 and 6 are closed, sent and flushed in turn, and then the
    // records queued for 7 go out.
    while (!runs.empty() && runs.begin()->second->IsComplete())
    {
        RawDataRun& oldest = *runs.begin()->second;
        // Close comes before the sending, because it queues the stop records and releases the
        // start of the next analysis.
        oldest.Close();
        StoreRunRecords(oldest);
        runs.erase(runs.begin());
        Flush();
    }
    if (!runs.empty())
    {
        RawDataRun& oldest = *runs.begin()->second;
        TRACE_STREAM(runManagerScope, 1, "RunManager: send run " << oldest.GetRunId());
        StoreRunRecords(oldest);
    }
}

void RawDataRunManager::Dump() const
{
    for (const auto& [runId, run] : runs)
    {
        TRACE_FORCE_STREAM("Run # " << runId);
        TRACE_FORCE_STREAM(sourceLine("    Signal Sources : ", run->GetOpenSignalSources()));
        TRACE_FORCE_STREAM(sourceLine("    Scan Sources : ", run->GetOpenScanSources()));
    }
}
