#include "DiagFlashProcess.h"

#include "BlockMap/BlockMap.h"
#include "DiagFile.h"
#include "DiagFlashCounterSignal.h"
#include "DiagFlashSignal.h"
#include "DiagProcess.h"
#include "DiagShutDownSignal.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "FlashCntDesc.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"

#include <algorithm>

namespace
{
struct Table
{
    Mutex lock;
    BlockMap<int32_t> pids GUARDED_BY(lock);
};

Table& table()
{
    static Table flashProcesses;
    return flashProcesses;
}

// The folder of the buffer files ("Diag/Buf/F" + name).
constexpr const char* BUFFER_FOLDER = "Diag/Buf";

// What writes of the block's files cut short by the program's end left: the temporary files beside the
// counter file and the buffer files.
void removeLeftovers()
{
    // A core without FLASH (a hosted slave's) keeps no diagnosis files there.
    if (OSUtil::HasBlockInfo(-1) && !OSUtil::GetBlockInfo(-1).allowFlash)
        return;
    FileReplacement::RemoveLeftover(FileSystem::FLASH, DiagProcess::COUNTER_FILE, FileReplacement::PER_CORE);
    FileReplacement::RemoveLeftovers(FileSystem::FLASH, BUFFER_FOLDER, FileReplacement::PER_CORE);
}
}  // namespace

DiagFlashProcess::DiagFlashProcess()
    : AppProcess("DiagFlashProcess", PRIORITY, STACK_SIZE, 0), block(OSUtil::GetCurrentBlock())
{
    // Made before the diagnosis reads its files or writes them.
    removeLeftovers();
    Table& entries = table();
    MutexLock guard(entries.lock);
    entries.pids.Insert(block, GetPid());
}

DiagFlashProcess::~DiagFlashProcess()
{
    // The thread ends first, so that no write is cut short by the object going.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    Table& entries = table();
    MutexLock guard(entries.lock);
    if (!entries.pids.Contains(block))
        (void)entries.pids.Get(block);  // reports "Block not found"
    entries.pids.Remove(block);
}

int32_t DiagFlashProcess::flashProcessPid()
{
    Table& entries = table();
    MutexLock guard(entries.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    return entries.pids.Contains(current) ? entries.pids.Get(current) : -1;
}

void DiagFlashProcess::sigHandler(SigBase* signal)
{
    if (auto* lines = signalCast<DiagFlashSignal>(signal))
    {
        append(*lines);
        signal->free();
    }
    else if (auto* counters = signalCast<DiagFlashCounterSignal>(signal))
    {
        writeCounters(*counters);
        signal->free();
    }
    else if (signalCast<DiagShutDownSignal>(signal) != nullptr)
        signal->free();
    else
        handleSystemSignal(signal);
}

void DiagFlashProcess::append(const DiagFlashSignal& signal)
{
    // Whole lines: a line is one entry whatever its length.
    const std::vector<std::string> lines =
        DiagFile::readLines(signal.getPath(), static_cast<size_t>(std::max<int32_t>(signal.getMaxLines(), 0)))
            .value_or(std::vector<std::string>{});
    const auto read = static_cast<int64_t>(lines.size());
    const int64_t first = std::max<int64_t>(read + signal.getLines() - signal.getMaxLines(), 0);
    std::string text;
    for (int64_t index = first; index < read; ++index)
        text += lines[static_cast<size_t>(index)] + "\n";
    text += signal.getText();
    (void)DiagFile::replace(signal.getPath(), text);  // a file that cannot be written stays as it was
}

void DiagFlashProcess::writeCounters(const DiagFlashCounterSignal& signal)
{
    const DiagFlashCounterSignal::Counters counters = signal.getCounters();
    if (counters.empty())
        return;
    std::string text;
    for (const auto& [name, counter] : counters)
        text += counter->flush();
    (void)DiagFile::replace(signal.getPath(), text);  // the bases stay and go into the next save
}
