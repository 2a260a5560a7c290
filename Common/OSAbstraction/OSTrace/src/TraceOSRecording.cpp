/*
 * Records errors, swap-ins, interrupts, tick counts, blocks and process activity in the shared
 * TraceOSArea. Start sets the switch and creates two periodic processes. The high one samples
 * which processes were active and prunes process slots; the low one marks that it got to run, and
 * after such a mark the next sample is left out. LogSwapIn feeds the activity counts that
 * SampleActivity reads and resets. The process, block, sample and killed tables are used under
 * samplingLock, the error and tick lists under TraceOSArea::Lock().
 */
#include "TraceOS.h"

#include "Assertion.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "TickSignal.h"
#include "TraceOSArea.h"
#include "TraceOSProcess.h"
#include "TraceShell.h"

#include <atomic>
#include <cstring>

namespace
{
// Period of the sampling process. With PRUNE_EVERY it prunes the process slots about every 5 * 500
// = 2500 ms, and with UPKEEP_EVERY it runs the table upkeep about every 64 * 500 = 32000 ms.
constexpr uint32_t HIGH_PERIOD_MS = 500;
constexpr uint32_t LOW_PERIOD_MS = 240;
constexpr int HIGH_PRIORITY = 0;
constexpr int LOW_PRIORITY = 30;
constexpr uint32_t UPKEEP_EVERY = 64;
// Puts active processes of unknown priority into the thousands of a sample's count: 2 unknown and
// 3 known ones give 2003.
constexpr uint32_t UNKNOWN_PRIORITY_WEIGHT = 1000;
// Largest value that fits the uint8_t blockIndex of a table entry. SampleActivity takes an index
// from BLOCK_ENTRIES up to mean no block and logs block 0.
constexpr uint32_t NO_BLOCK_INDEX = 255;

constexpr uint32_t PRUNE_EVERY = 5;

// Recursive because SampleActivity holds it while upkeepProcessTable calls RegisterBlock, which
// takes it again.
std::recursive_mutex samplingLock;

std::atomic<bool> recordStart{false};
std::atomic<int32_t> debugCounter{0};
TraceOSProcess* highProcess = nullptr;
TraceOSProcess* lowProcess = nullptr;
uint32_t sampleCalls = 0;
uint32_t highPeriods = 0;
// Starts true so that the first SampleActivity call fills the current slot without advancing the
// ring.
bool sampleRequested = true;
bool lowMarkedSinceSample = false;

bool isOn()
{
    return TraceOS::GetSwitch();
}

// target needs NAME_LENGTH + 1 bytes. strncpy writes no terminator when the name has NAME_LENGTH
// characters or more, so the last byte is set by hand.
void copyName(char* target, const std::string& name)
{
    std::strncpy(target, name.c_str(), TraceOSArea::NAME_LENGTH);
    target[TraceOSArea::NAME_LENGTH] = '\0';
}

// Hands out the entries as a ring, overwriting the oldest. The position may rest at KILLED_ENTRIES
// between calls and wraps on the next one. Callers hold samplingLock.
TraceOSArea::Killed& nextKilled()
{
    TraceOSArea& area = TraceOSArea::Actual();
    if (area.killedPosition >= TraceOSArea::KILLED_ENTRIES)
        area.killedPosition = 0;
    return area.killed[area.killedPosition++];
}

// Moves a block whose process is gone to the killed list. The entry is filled first, since
// clearing the slot wipes its id and name; block 0 then marks the slot as free.
void releaseBlock(TraceOSArea::Block& slot, uint32_t index)
{
    TraceOSArea::Killed& entry = nextKilled();
    entry = {};
    entry.entryTime = OSUtil::GetTime();
    entry.pid = slot.block;
    std::memcpy(entry.name, slot.name, sizeof(entry.name));
    entry.kind = 'B';
    entry.blockIndex = static_cast<uint8_t>(index);
    entry.block = slot.block;
    slot = {};
}

char kindCharacter(OSUtil::ProcessKind kind)
{
    switch (kind)
    {
    case OSUtil::ProcessKind::OBJECT:
        return 'p';
    case OSUtil::ProcessKind::INTERRUPT:
        return 'i';
    case OSUtil::ProcessKind::PERIODIC_INTERRUPT:
        return 't';
    case OSUtil::ProcessKind::BACKGROUND:
        return 'b';
    default:
        return '?';
    }
}

// Fills in name, block, kind and priority of the entries whose priority is not known yet, and drops
// empty entries at the end.
void upkeepProcessTable()
{
    TraceOSArea& area = TraceOSArea::Actual();
    for (uint32_t index = 0; index < area.processesInUse; ++index)
    {
        TraceOSArea::Process& process = area.processes[index];
        if (process.pid == 0 || process.priority != TraceOSArea::PRIORITY_UNKNOWN)
            continue;
        copyName(process.name, OSUtil::GetProcessName(process.pid));
        process.blockIndex = static_cast<uint8_t>(TraceOS::RegisterBlock(OSUtil::GetBlockOfPid(process.pid)));
        const OSUtil::ProcessKind kind = OSUtil::GetProcessKind(process.pid);
        process.kind = kindCharacter(kind);
        // An entry whose kind is still unknown keeps PRIORITY_UNKNOWN, so the next upkeep tries it
        // again.
        if (kind != OSUtil::ProcessKind::UNKNOWN)
            process.priority = static_cast<uint8_t>(OSUtil::GetProcessPriority(process.pid));
    }
    // Only the tail is cut, so the remaining entries keep their index and a gap in the middle
    // stays.
    while (area.processesInUse > 0 && area.processes[area.processesInUse - 1].pid == 0)
        --area.processesInUse;
}

void startProcess(TraceOSProcess*& process, const char* name, uint32_t period, int priority,
                  TraceOSProcess::PeriodFunction function)
{
    process = new TraceOSProcess(period, function);
    process->pid = OSUtil::CreateProcess(process, name, TraceOSProcess::STACK_SIZE, priority,
                                         TraceShell::GetShellBlock(), 0);
    OSUtil::StartProcess(process->pid);
}

void stopProcess(TraceOSProcess*& process)
{
    if (process == nullptr)
        return;
    // Cleared before the kill, so a dispatch that begins in between parks its signal and does not
    // call the function. The object may be deleted only after the kill has returned, because its
    // thread runs in it.
    process->running.store(false);
    (void)OSUtil::KillProcess(process->pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    delete process;
    process = nullptr;
}

void highPeriod()
{
    TraceOS::SampleActivity();
    if (++highPeriods % PRUNE_EVERY == 0)
        TraceOS::PruneProcessSlots();
}
} // namespace

std::recursive_mutex& TraceOSArea::SamplingLock()
{
    return samplingLock;
}

// Switching on sets the start time and the switch before the periodic processes exist, so
// recording is already on in their first period. Switching off clears the switch first and then
// waits for each process to end.
void TraceOS::Start(bool on)
{
    if (on)
    {
        MarkStartTime();
        debugCounter.fetch_add(1);
        SetSwitch(true);
        startProcess(highProcess, "TraceOSPeriodicHigh", HIGH_PERIOD_MS, HIGH_PRIORITY, &highPeriod);
        startProcess(lowProcess, "TraceOSPeriodicLow", LOW_PERIOD_MS, LOW_PRIORITY, &TraceOS::MarkLowPriorityActive);
        return;
    }
    debugCounter.fetch_sub(1);
    SetSwitch(false);
    stopProcess(highProcess);
    stopProcess(lowProcess);
}

int32_t TraceOS::GetDebugCounter()
{
    return debugCounter.load();
}

void TraceOS::LogError(uint32_t code, uint32_t extra1, uint32_t extra2)
{
    if (!isOn())
        return;
    // The event comes first because the error entry takes over its time stamp, so both carry the
    // same time.
    const TraceOSArea::Event* event = TraceOSArea::RecordEvent(TraceOSArea::EVENT_ERROR, code, extra1, extra2, true);
    TraceOSArea::Error error = {};
    error.ms = event->ms;
    error.microseconds = event->microseconds;
    error.block = OSUtil::GetCurrentBlock();
    error.pid = OSUtil::GetCurrentPid();
    error.code = code;
    error.extra1 = extra1;
    error.extra2 = extra2;
    copyName(error.processName, OSUtil::GetProcessName(-1));
    TraceOSArea& area = TraceOSArea::Actual();
    std::lock_guard<std::mutex> guard(TraceOSArea::Lock());
    // lastErrors is a ring that wraps once the position reaches ERROR_ENTRIES. firstErrors keeps
    // the earliest errors and takes no more when full, while firstErrorCount goes on counting.
    const uint32_t last = area.lastErrorPosition < TraceOSArea::ERROR_ENTRIES ? area.lastErrorPosition : 0;
    area.lastErrorPosition = last + 1;
    area.lastErrors[last] = error;
    const uint32_t first = area.firstErrorCount++;
    if (first < TraceOSArea::ERROR_ENTRIES)
        area.firstErrors[first] = error;
}

void TraceOS::LogSwapIn(int32_t pid)
{
    TraceOSArea::RecordEvent(TraceOSArea::EVENT_SWAP_IN, static_cast<uint32_t>(pid), 0, 0, false);
    TraceOSArea& area = TraceOSArea::Actual();
    std::lock_guard<std::recursive_mutex> sampling(samplingLock);
    uint32_t index = 0;
    // Linear search by pid. A new pid is appended with unknown priority for the upkeep to fill in;
    // when all PROCESS_SLOTS are in use it is left out and its activity is not counted.
    while (index < area.processesInUse && area.processes[index].pid != pid)
        ++index;
    if (index == area.processesInUse)
    {
        if (index == TraceOS::PROCESS_SLOTS)
            return;
        area.processes[index] = {};
        area.processes[index].pid = pid;
        area.processes[index].kind = '?';
        area.processes[index].priority = TraceOSArea::PRIORITY_UNKNOWN;
        ++area.processesInUse;
    }
    ++area.processes[index].activity;
}

void TraceOS::LogIrq(uint32_t number)
{
    if (isOn())
        TraceOSArea::RecordEvent(TraceOSArea::EVENT_IRQ, number, 0, 0, true);
}

void TraceOS::LogIrqSwitch(uint32_t source)
{
    if (isOn())
        TraceOSArea::RecordEvent(TraceOSArea::EVENT_IRQ_SWITCH, source, 0, 0, false);
}

void TraceOS::LogIrqJump(uint32_t line, uint32_t value)
{
    if (isOn())
        TraceOSArea::RecordEvent(TraceOSArea::EVENT_IRQ_JUMP, line, value, 0, false);
}

void TraceOS::CheckTickSignals()
{
    const uint32_t slot = GetClassSlot(TickSignal::classId());
    if (!isOn() || slot >= CLASS_SLOTS - 1)
        return;
    TraceOSArea& area = TraceOSArea::Actual();
    const int32_t live = GetLiveCount(TickSignal::classId());
    std::lock_guard<std::mutex> guard(TraceOSArea::Lock());
    // Records only when the hundreds of the live count change, in either direction: 199 to 200 is
    // recorded, 200 to 250 is not, 250 to 180 is.
    if (live / 100 == area.lastTickHundreds)
        return;
    TraceOSArea::Tick& tick = area.ticks[area.tickPosition];
    tick.ms = OSUtil::GetMsTicks(&tick.microseconds);
    tick.count = live;
    area.tickPosition = area.tickPosition + 1 < TraceOSArea::TICK_ENTRIES ? area.tickPosition + 1 : 0;
    area.lastTickHundreds = live / 100;
}

void TraceOS::EnableStartTime()
{
    recordStart.store(true);
}

// Has no effect until EnableStartTime has been called, so that call must precede Start(true) for
// its time to be kept. From then on each Start(true) overwrites the time.
void TraceOS::MarkStartTime()
{
    if (!recordStart.load())
        return;
    TraceOSArea::Actual().startMs = OSUtil::GetMsTicks();
    TraceOSArea::Actual().startSeconds = OSUtil::GetTime();
}

// Returns the table index of block and enters it if it is new; -1 gives NO_BLOCK_INDEX, as does a
// full table after the panic. Slots passed on the way whose block no longer exists are logged as
// killed and cleared, and the first free slot takes the new block.
uint32_t TraceOS::RegisterBlock(int32_t block)
{
    std::lock_guard<std::recursive_mutex> sampling(samplingLock);
    if (block == -1)
        return NO_BLOCK_INDEX;
    TraceOSArea& area = TraceOSArea::Actual();
    int32_t freeSlot = -1;
    for (uint32_t index = 0; index < TraceOSArea::BLOCK_ENTRIES; ++index)
    {
        TraceOSArea::Block& slot = area.blocks[index];
        if (slot.block == block && block != 0)
            return index;
        if (slot.block != 0 && OSUtil::GetProcessKind(slot.block) == OSUtil::ProcessKind::UNKNOWN)
            releaseBlock(slot, index);
        if (slot.block == 0 && freeSlot < 0)
            freeSlot = static_cast<int32_t>(index);
    }
    if (freeSlot < 0)
    {
        // All slots were taken in the first pass. A block that has ended since then can still give
        // up its slot.
        for (uint32_t index = 0; index < TraceOSArea::BLOCK_ENTRIES; ++index)
        {
            if (OSUtil::GetProcessKind(area.blocks[index].block) == OSUtil::ProcessKind::UNKNOWN)
            {
                releaseBlock(area.blocks[index], index);
                freeSlot = static_cast<int32_t>(index);
            }
        }
    }
    if (freeSlot < 0)
    {
        PANIC("TraceOS: Too many blocks");
        return NO_BLOCK_INDEX;
    }
    TraceOSArea::Block& slot = area.blocks[freeSlot];
    slot.block = block;
    copyName(slot.name, OSUtil::GetProcessName(block));
    return static_cast<uint32_t>(freeSlot);
}

void TraceOS::SampleActivity()
{
    std::lock_guard<std::recursive_mutex> sampling(samplingLock);
    TraceOSArea& area = TraceOSArea::Actual();
    if (++sampleCalls % UPKEEP_EVERY == 0)
        upkeepProcessTable();
    TraceOSArea::Sample* sample = nullptr;
    if (sampleRequested || !lowMarkedSinceSample)
    {
        TraceOSArea::Sample& current = area.samples[area.samplePosition];
        // A slot with priority 30 is reused once its time is saved in lastPriority30Time.
        // Otherwise the ring moves on, except for a requested sample, which overwrites the current
        // slot.
        if (current.priority == LOW_PRIORITY)
            area.lastPriority30Time = current.ms;
        else if (!sampleRequested)
            area.samplePosition = (area.samplePosition + 1) % TraceOSArea::SAMPLE_ENTRIES;
        if (area.samplePosition > area.highestSampleUsed)
            area.highestSampleUsed = area.samplePosition;
        sample = &area.samples[area.samplePosition];
        *sample = {OSUtil::GetMsTicks(), 0, 0, 0};
        sampleRequested = false;
    }
    lowMarkedSinceSample = false;
    uint32_t unknown = 0;
    // The sample keeps the highest priority number that was active and how many processes had it.
    // Active priorities 5, 20, 20 and one unknown give priority 20 and count 2, which becomes 1002
    // at the end. Without a sample the loop still clears the activity.
    for (uint32_t index = area.processesInUse; index-- > 0;)
    {
        TraceOSArea::Process& process = area.processes[index];
        if (process.pid == 0)
            continue;
        // ENDED_OFFSET on top of the priority marks an ended process. Its last activity still
        // counts for this sample before the entry moves to the killed list and leaves a gap with
        // pid 0.
        const bool ended = process.priority >= TraceOSArea::ENDED_OFFSET;
        const uint32_t priority = ended ? process.priority - TraceOSArea::ENDED_OFFSET : process.priority;
        if (process.activity > 0 && sample != nullptr)
        {
            if (priority == TraceOSArea::PRIORITY_UNKNOWN)
                ++unknown;
            else if (priority > sample->priority)
                *sample = {sample->ms, 1, process.pid, priority};
            else if (priority == sample->priority)
                ++sample->count;
        }
        process.activity = 0;
        if (ended)
        {
            TraceOSArea::Killed& entry = nextKilled();
            entry = {};
            entry.entryTime = OSUtil::GetTime();
            entry.pid = process.pid;
            std::memcpy(entry.name, process.name, sizeof(entry.name));
            entry.kind = process.kind;
            entry.priority = static_cast<uint8_t>(priority);
            entry.blockIndex = process.blockIndex;
            entry.block = process.blockIndex < TraceOSArea::BLOCK_ENTRIES ? area.blocks[process.blockIndex].block : 0;
            process = {};
        }
    }
    if (sample != nullptr)
        sample->count += unknown * UNKNOWN_PRIORITY_WEIGHT;
}

// Runs in the low process, so a call shows that priority 30 got to run. Repeated marks share one
// slot and only renew its time, which SampleActivity later saves.
void TraceOS::MarkLowPriorityActive()
{
    std::lock_guard<std::recursive_mutex> sampling(samplingLock);
    TraceOSArea& area = TraceOSArea::Actual();
    TraceOSArea::Sample& sample = area.samples[area.samplePosition];
    if (sample.priority != LOW_PRIORITY)
        sample = {0, 1, OSUtil::GetCurrentPid(), LOW_PRIORITY};
    sample.ms = OSUtil::GetMsTicks();
    lowMarkedSinceSample = true;
}
