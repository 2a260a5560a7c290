#include "TraceServer.h"

#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ShellWords.h"
#include "SigTraceText.h"
#include "Trace.h"
#include "TraceAsyncReceiver.h"
#include "TraceConfigStore.h"
#include "TraceOutProcess.h"
#include "TraceRegistry.h"
#include "TraceServerCommands.h"
#include "TraceServerRestorer.h"
#include "TraceShell.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <map>
#include <vector>

#include "Mutex.h"

namespace
{
constexpr uint32_t TABLE_CHANGE_POLL_MS = 4;

struct ServerState
{
    std::atomic<bool> started{false};
    std::atomic<bool> blockMode{true};
    std::atomic<uint32_t> prefixFlags{0};
    std::atomic<bool> intWarning{true};
    std::atomic<bool> shellFollowsFirstCore{true};
    std::atomic<bool> firstCorePending{true};

    // Guards the block names.
    Mutex nameLock;
    std::map<int32_t, std::string> blockNames GUARDED_BY(nameLock);

    // Guards the shared blocks and the asynchronous receivers: changes are rare, reads are short.
    // Changes are made on a copy under routingChange and then put in place under routingLock, so
    // that a panic of the block map ("Too many blocks", "Block not found") never holds the lock
    // that trace lines need.
    SharedMutex routingLock;
    Mutex routingChange ACQUIRED_BEFORE(routingLock);
    BlockMap<int32_t> sharedBlocks GUARDED_BY(routingLock);
    BlockMap<TraceAsyncReceiver*> asyncReceivers GUARDED_BY(routingLock);
    // Deliveries to asynchronous receivers call them after letting go of the routing lock. Each delivery
    // counts itself, under the lock, in the counter of the current era; a receiver that is cleared is out
    // of the table once the clear holds the lock, and the clear then opens a new era and waits until the
    // deliveries of the old one are over, so that no delivery still calls the receiver after the clear.
    std::atomic<uint32_t> asyncEra{0};
    std::atomic<int32_t> asyncDeliveries[2]{};
    // Raised with every change put in place, so that the routing each thread keeps of its block is
    // read again on its next line.
    std::atomic<uint64_t> routingGeneration{0};

    // The output tables. Deliveries read them under the output lock, shared, which they only try: while
    // a change holds it or has announced itself (outputChanging), a delivery skips its copy and counts
    // it as lost instead of waiting. A delivery takes the process ids out and sends its copies after it
    // has let go of the lock, so no change ever runs under a delivery that reads the tables. Changes
    // run one at a time (outputChange): a change announces itself, so that no new delivery starts
    // reading, and polls until it holds the lock alone.
    SharedMutex outputLock;
    Mutex outputChange ACQUIRED_BEFORE(outputLock);
    std::atomic<bool> outputChanging{false};
    BlockMap<int32_t> outputs GUARDED_BY(outputLock);
    BlockMap<int32_t> usbOutputs GUARDED_BY(outputLock);
    // Raised by every change once it holds the output lock, so that the outputs each thread keeps of its
    // block are read again on its next line.
    std::atomic<uint64_t> outputGeneration{0};

    std::atomic<uint32_t> delivered{0};
    std::atomic<uint32_t> lost{0};
};

// Never destroyed: lines may still be ended by static objects at program exit.
ServerState& state()
{
    static ServerState* server = new ServerState();
    return *server;
}

int32_t lookup(const BlockMap<int32_t>& table, int32_t block)
{
    for (int index = 0; index < BlockMap<int32_t>::SLOT_COUNT; ++index)
        if (table.SlotAt(index).block == block && block != BlockMap<int32_t>::FREE_BLOCK)
            return table.SlotAt(index).value;
    return 0;
}

// Changes one of the routing tables (shared blocks, asynchronous receivers) through a copy.
template <typename Table, typename Change>
void changeRoutingTable(Table ServerState::*table, Change change)
{
    ServerState& server = state();
    MutexLock changing(server.routingChange);
    Table changed;
    {
        SharedLock guard(server.routingLock);
        changed = server.*table;
    }
    change(changed);
    MutexLock guard(server.routingLock);
    server.*table = changed;
    server.routingGeneration.fetch_add(1, std::memory_order_release);
}

// The routing of one block as a trace line needs it: whether the block is shared and whether any
// block has an asynchronous receiver.
struct BlockRouting
{
    uint64_t generation = 0;
    int32_t block = BlockMap<int32_t>::FREE_BLOCK;
    bool known = false;
    bool shared = false;
    bool anyAsyncReceiver = false;
};

// The routing of the block, kept per thread (a thread's lines nearly always ask for its own block), so
// that a line takes the routing lock only after a routing change.
const BlockRouting& routingOf(int32_t block)
{
    thread_local BlockRouting kept;
    ServerState& server = state();
    if (kept.known && kept.block == block &&
        kept.generation == server.routingGeneration.load(std::memory_order_acquire))
        return kept;
    SharedLock guard(server.routingLock);
    kept.generation = server.routingGeneration.load(std::memory_order_relaxed);
    kept.block = block;
    kept.known = true;
    kept.shared = server.sharedBlocks.Contains(block);
    kept.anyAsyncReceiver = false;
    for (int index = 0; index < BlockMap<TraceAsyncReceiver*>::SLOT_COUNT; ++index)
        if (server.asyncReceivers.SlotAt(index).block != BlockMap<TraceAsyncReceiver*>::FREE_BLOCK)
            kept.anyAsyncReceiver = true;
    return kept;
}

void sendCopy(const std::string& text, int32_t pid)
{
    if (pid != 0)
        OSUtil::Send(new SigTraceText(text), pid);
}

// Runs read(outputs, usbOutputs) under the shared output lock, without waiting for it; false (nothing
// read) while a change is announced or holds the lock. read must only read the tables.
template <typename Read>
bool readOutputTables(Read read)
{
    ServerState& server = state();
    if (server.outputChanging.load())
        return false;
    if (!server.outputLock.TryLockShared())
        return false;
    SharedLock reading(server.outputLock, std::adopt_lock);
    read(std::as_const(server.outputs), std::as_const(server.usbOutputs));
    return true;
}

// Runs change(outputs, usbOutputs) holding the output lock alone; does nothing until Init.
template <typename Change>
void changeOutputTables(Change change)
{
    ServerState& server = state();
    if (!server.started.load())
        return;
    MutexLock changing(server.outputChange);
    server.outputChanging.store(true);
    struct Withdraw
    {
        std::atomic<bool>& changing;
        ~Withdraw() { changing.store(false); }
    } withdraw{server.outputChanging};
    while (!server.outputLock.TryLock())
        OSUtil::Delay(TABLE_CHANGE_POLL_MS);
    MutexLock writing(server.outputLock, std::adopt_lock);
    // Withdrawn again before the lock is let go, so that a thread that has read the changed tables finds
    // the deliveries open (the first withdrawal covers a wait for the lock that ends the process).
    Withdraw reopen{server.outputChanging};
    server.outputGeneration.fetch_add(1);
    change(server.outputs, server.usbOutputs);
}

// The output processes of one block, kept per thread (a thread's lines nearly always go to its own
// block), so that a line reads the tables only after a change.
struct BlockOutputs
{
    uint64_t generation = 0;
    int32_t block = BlockMap<int32_t>::FREE_BLOCK;
    bool known = false;
    int32_t usbPid = 0;
    int32_t outPid = 0;
};

// The outputs of the block; false (nothing read) whenever readOutputTables would read nothing.
bool outputsOf(int32_t block, int32_t& usbPid, int32_t& outPid)
{
    thread_local BlockOutputs kept;
    ServerState& server = state();
    // The generation is read before the announcement: a line that finds no change announced and the kept
    // generation reads what a line holding the lock before that change would have read.
    const uint64_t generation = server.outputGeneration.load();
    if (server.outputChanging.load())
        return false;
    if (!kept.known || kept.block != block || kept.generation != generation)
    {
        const bool read = readOutputTables([&](const BlockMap<int32_t>& outputs, const BlockMap<int32_t>& usbOutputs) {
            kept.usbPid = lookup(usbOutputs, block);
            kept.outPid = lookup(outputs, block);
        });
        if (!read)
        {
            kept.known = false;
            return false;
        }
        kept.generation = generation;
        kept.block = block;
        kept.known = true;
    }
    usbPid = kept.usbPid;
    outPid = kept.outPid;
    return true;
}

void deliverToBlock(int32_t block, const std::string& text)
{
    ServerState& server = state();
    if (!server.started.load())
        return;
    int32_t usbPid = 0;
    int32_t outPid = 0;
    if (!outputsOf(block, usbPid, outPid))
    {
        server.lost.fetch_add(1);
        return;
    }
    server.delivered.fetch_add(1);
    sendCopy(text, usbPid);
    sendCopy(text, outPid);
}

void deliverToAll(const std::string& text)
{
    ServerState& server = state();
    if (!server.started.load())
        return;
    std::vector<int32_t> pids;
    const bool read = readOutputTables([&](const BlockMap<int32_t>& outputs, const BlockMap<int32_t>& usbOutputs) {
        for (const BlockMap<int32_t>* table : {&outputs, &usbOutputs})
        {
            for (int index = 0; index < BlockMap<int32_t>::SLOT_COUNT; ++index)
            {
                const BlockMap<int32_t>::Slot& slot = table->SlotAt(index);
                // One output process may serve several blocks: it gets the line once.
                if (slot.block != BlockMap<int32_t>::FREE_BLOCK && slot.value != 0 &&
                    std::find(pids.begin(), pids.end(), slot.value) == pids.end())
                    pids.push_back(slot.value);
            }
        }
    });
    if (!read)
    {
        server.lost.fetch_add(1);
        return;
    }
    for (int32_t pid : pids)
    {
        server.delivered.fetch_add(1);
        sendCopy(text, pid);
    }
}

void reportLostLines()
{
    // Most lines find nothing lost: a read spares them a write to the shared counter.
    if (state().lost.load(std::memory_order_relaxed) == 0)
        return;
    uint32_t count = state().lost.exchange(0);
    for (; count > 0; --count)
        deliverToAll("WARNING: Possible trace gap. The contents of one trace-signal was lost duringtrace configuration change!");
}

void handToAsyncReceivers(const SigTrace& line, uint32_t bits, const TraceBlockMasks& masks)
{
    ServerState& server = state();
    const uint32_t asyncBits = (bits & TraceScope::LEVELS) | TraceScope::ASYNC;
    const int32_t caller = OSUtil::GetCurrentBlock();
    if (!routingOf(caller).anyAsyncReceiver)
        return;
    std::vector<TraceAsyncReceiver*> receivers;
    uint32_t era = 0;
    {
        SharedLock guard(server.routingLock);
        era = server.asyncEra.load() & 1;
        server.asyncDeliveries[era].fetch_add(1);
        const bool shared = server.sharedBlocks.Contains(caller);
        for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
        {
            const TraceBlockMasks::Slot& slot = masks.SlotAt(index);
            if (slot.block == TraceBlockMasks::FREE_BLOCK || (slot.value & asyncBits) != asyncBits)
                continue;
            if (!shared && slot.block != caller)
                continue;
            if (server.asyncReceivers.Contains(slot.block))
                receivers.push_back(server.asyncReceivers.Get(slot.block));
        }
    }
    struct Delivered
    {
        std::atomic<int32_t>& count;
        ~Delivered() { count.fetch_sub(1); }
    } delivered{server.asyncDeliveries[era]};
    if (receivers.empty())
        return;
    const std::string text = line.getText();
    for (TraceAsyncReceiver* receiver : receivers)
        if (receiver != nullptr)
            receiver->receiveTraceLine(text);
}
} // namespace

void TraceServer::Init()
{
    ServerState& server = state();
    if (server.started.exchange(true))
        return;
    TraceShell::SetShellBlockToCurrent();
    RegisterShellWords();
    TraceRegistry::instance().sortFunctions();
    TraceConfigStore::Load(TraceConfigStore::AT_SERVER_START);
}

void TraceServer::DeInit()
{
    state().started.store(false);
}

bool TraceServer::IsStarted()
{
    return state().started.load();
}

void TraceServer::RegisterBlock(int32_t block, const char* name, int kind, bool suppressRestore)
{
    ServerState& server = state();
    if (!server.started.load())
        return;
    {
        MutexLock guard(server.nameLock);
        server.blockNames[block] = name != nullptr ? name : "";
    }
    if (kind == BLOCK_SHARED)
    {
        changeRoutingTable(&ServerState::sharedBlocks, [block](BlockMap<int32_t>& shared) {
            if (!shared.Contains(block))
                shared.Insert(block, block);
        });
    }
    else if (kind == BLOCK_CORE && server.firstCorePending.exchange(false))
    {
        if (server.shellFollowsFirstCore.load())
        {
            TraceShell::SetShellBlock(block);
            TraceOutOn();
        }
    }
    if (!suppressRestore)
    {
        // A kill of the registering process ends the restore by unwinding it, and the end handler that
        // would unregister the block does not run when the start handler was unwound: the entries go here.
        struct WithdrawnOnUnwind
        {
            int32_t block;
            int unwinding = std::uncaught_exceptions();
            ~WithdrawnOnUnwind()
            {
                if (std::uncaught_exceptions() > unwinding)
                    UnregisterBlock(block);
            }
        } const withdrawn{block};
        TraceServerRestorer::Restore(block);
    }
}

void TraceServer::UnregisterBlock(int32_t block)
{
    ServerState& server = state();
    {
        MutexLock guard(server.nameLock);
        server.blockNames.erase(block);
    }
    changeRoutingTable(&ServerState::sharedBlocks, [block](BlockMap<int32_t>& shared) {
        if (shared.Contains(block))
            shared.Remove(block);
    });
}

std::vector<std::pair<std::string, std::string>> TraceServer::ListBlocks()
{
    ServerState& server = state();
    std::vector<std::pair<std::string, std::string>> list;
    if (!server.started.load())
        return list;
    MutexLock guard(server.nameLock);
    for (const auto& entry : server.blockNames)
    {
        char id[16];
        std::snprintf(id, sizeof(id), "0x%08X", static_cast<unsigned>(entry.first));
        list.emplace_back(id, entry.second);
    }
    return list;
}

bool TraceServer::IsSharedBlock(int32_t block)
{
    return routingOf(block).shared;
}

namespace
{
void setOutput(BlockMap<int32_t>& table, int32_t block, int32_t pid)
{
    if (pid != 0)
    {
        if (table.Contains(block))
            table.Set(block, pid);
        else
            table.Insert(block, pid);
    }
    else if (table.Contains(block))
    {
        table.Remove(block);
    }
}

int32_t getOutput(const BlockMap<int32_t> ServerState::*table, int32_t block)
{
    ServerState& server = state();
    if (!server.started.load())
        return 0;
    if (block == -1)
        block = OSUtil::GetCurrentBlock();
    SharedLock reading(server.outputLock);
    return lookup(server.*table, block);
}
} // namespace

void TraceServer::SetOutPID(int32_t pid)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    changeOutputTables([&](BlockMap<int32_t>& outputs, BlockMap<int32_t>&) { setOutput(outputs, block, pid); });
}

void TraceServer::SetUSBOutPID(int32_t pid)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    changeOutputTables([&](BlockMap<int32_t>&, BlockMap<int32_t>& usbOutputs) { setOutput(usbOutputs, block, pid); });
}

int32_t TraceServer::GetOutPID(int32_t block)
{
    return getOutput(&ServerState::outputs, block);
}

int32_t TraceServer::GetUSBOutPID(int32_t block)
{
    return getOutput(&ServerState::usbOutputs, block);
}

void TraceServer::RemoveOutPID(int32_t pid)
{
    changeOutputTables([&](BlockMap<int32_t>& outputs, BlockMap<int32_t>&) {
        for (int index = 0; index < BlockMap<int32_t>::SLOT_COUNT; ++index)
        {
            BlockMap<int32_t>::Slot& slot = outputs.SlotAt(index);
            if (slot.block != BlockMap<int32_t>::FREE_BLOCK && slot.value == pid)
                outputs.Remove(slot.block);
        }
    });
}

void TraceServer::SetAsyncReceiver(TraceAsyncReceiver* receiver)
{
    const int32_t block = OSUtil::GetCurrentBlock();
    changeRoutingTable(&ServerState::asyncReceivers, [block, receiver](BlockMap<TraceAsyncReceiver*>& receivers) {
        if (receivers.Contains(block))
            receivers.Set(block, receiver);
        else
            receivers.Insert(block, receiver);
    });
}

void TraceServer::ClearAsyncReceiver()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    changeRoutingTable(&ServerState::asyncReceivers,
                       [block](BlockMap<TraceAsyncReceiver*>& receivers) { receivers.Remove(block); });
    // The receiver may go once the deliveries that may still hold it are over.
    ServerState& server = state();
    MutexLock changing(server.routingChange);
    uint32_t era = 0;
    {
        MutexLock guard(server.routingLock);
        era = server.asyncEra.fetch_add(1) & 1;
    }
    while (server.asyncDeliveries[era].load() != 0)
        OSUtil::Delay(1);
}

void TraceServer::ExecuteCommand(const std::string& command)
{
    TraceServerCommands::Execute(command);
}

void TraceServer::SetSlaveScopeListHook(SlaveListHook hook)
{
    TraceServerCommands::Hooks().scopeList.store(hook);
}

void TraceServer::SetSlaveFunctionListHook(SlaveListHook hook)
{
    TraceServerCommands::Hooks().functionList.store(hook);
}

void TraceServer::SetSlaveStoreHook(SlaveListHook hook)
{
    TraceServerCommands::Hooks().store.store(hook);
}

void TraceServer::SetSlaveScopeHook(SlaveScopeHook hook)
{
    TraceServerCommands::Hooks().scope.store(hook);
}

void TraceServer::SetSlaveCallHook(SlaveCallHook hook)
{
    TraceServerCommands::Hooks().call.store(hook);
}

bool TraceServer::GetBlockMode()
{
    return state().blockMode.load();
}

void TraceServer::SetBlockMode(bool on)
{
    state().blockMode.store(on);
}

uint32_t TraceServer::GetPrefixFlags()
{
    return state().prefixFlags.load(std::memory_order_relaxed);
}

void TraceServer::SetPrefixFlags(uint32_t flags)
{
    state().prefixFlags.store(flags);
}

bool TraceServer::GetIntWarning()
{
    return state().intWarning.load();
}

void TraceServer::SetIntWarning(bool on)
{
    state().intWarning.store(on);
}

void TraceServer::ClearShellFollowsFirstCore()
{
    state().shellFollowsFirstCore.store(false);
}

uint32_t TraceServer::GetDeliveredLines()
{
    return state().delivered.load();
}

uint32_t TraceServer::GetLostLines()
{
    return state().lost.load();
}

bool TraceServer::IgnoresBlockMasks(int32_t block)
{
    return !state().blockMode.load(std::memory_order_relaxed) || IsSharedBlock(block);
}

void TraceServer::RouteLine(const SigTrace& line, uint32_t bits, const TraceBlockMasks& masks)
{
    ServerState& server = state();
    reportLostLines();
    if (!server.started.load())
        return;
    const bool flood = !server.blockMode.load();
    if (flood)
    {
        deliverToAll(line.getText());
        return;
    }
    if ((bits & TraceScope::STREAM) != 0)
        handToAsyncReceivers(line, bits, masks);
    const int32_t caller = OSUtil::GetCurrentBlock();
    if (IsSharedBlock(caller))
    {
        const std::string text = line.getText();
        for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
        {
            const TraceBlockMasks::Slot& slot = masks.SlotAt(index);
            if (slot.block != TraceBlockMasks::FREE_BLOCK && (slot.value & bits) == bits)
                deliverToBlock(slot.block, text);
        }
    }
    else if ((bits & TraceScope::STREAM) == 0 || TraceIsMaskEnabled(bits, masks))
    {
        deliverToBlock(caller, line.getText());
    }
}

void TraceServer::RouteForcedLine(const SigTrace& line)
{
    ServerState& server = state();
    reportLostLines();
    if (!server.started.load())
        return;
    const int32_t caller = OSUtil::GetCurrentBlock();
    if (server.blockMode.load() && !IsSharedBlock(caller))
        deliverToBlock(caller, line.getText());
    else
        deliverToAll(line.getText());
}
