/*
 * Matches syncs with the waits for them, for one block. A sync comes as a signal from the block's
 * processes or as a message from the bus; if valid it is tried on registeredWaits and, unless
 * private, kept in the history. A new wait is first tried on the history and registered only if
 * that yields nothing; it then stays in registeredWaits until it is returned or freed. Other
 * processes find this manager and its "SYNC" buffer through two tables by block, each with its own
 * lock. Peers' counter changes also arrive here and are passed to CounterUtil.
 */
#include "SyncManager.h"

#include "BlockMap/BlockMap.h"
#include "ClearSig.h"
#include "Cosy.h"
#include "CosyCommandTable.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "InitSignal.h"
#include "MapSyncSig.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "SyncBusMessage.h"
#include "SyncManagerSignals.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "VeltoMessage.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace
{
TraceScope sigScope("CosySigSyncManager");
TraceScope distributeScope("SyncManagerDistributeSync");
TraceScope findScope("SyncManagerSyncFind");
TraceScope busScope("CosyVELTOSyncManager");

constexpr int32_t OWN_NODE = ValueChange::OWN_NODE;

enum Token : int32_t
{
    MAPSYNC = CosyCommandTable::TOKEN_OFFSET + 11908,
    ERASESYNCMAP = CosyCommandTable::TOKEN_OFFSET + 11909,
    MAPSYNC_QUERY = CosyCommandTable::TOKEN_OFFSET + 11910,
    DBUG_WAIT = CosyCommandTable::TOKEN_OFFSET + 11917,
    DBUG_SYNC = CosyCommandTable::TOKEN_OFFSET + 11918,
};

// Holds the process id of the sync manager for each block; senders look it up from their own
// processes, hence the lock.
struct SyncManagerTable
{
    Mutex lock;
    BlockMap<int32_t> byBlock GUARDED_BY(lock);
};

SyncManagerTable& syncManagers()
{
    static SyncManagerTable table;
    return table;
}

// Each block's "SYNC" buffer, into which any process of the block writes the syncs it sends. An entry
// is written with the table locked, so that the buffer cannot go while it is written.
struct SyncDiagTable
{
    Mutex lock;
    BlockMap<DiagBuffer*> syncDiags GUARDED_BY(lock);
};

SyncDiagTable& syncDiagTable()
{
    static SyncDiagTable table;
    return table;
}

void syncDiagRow(DiagBuffer& buffer, char kind, int32_t pid, int32_t node, int32_t sync)
{
    // The casts fit the format "%c, %i, %i, %li" that the buffer was made with; the kinds are
    // those its header line spells out.
    buffer.enter(nullptr, kind, static_cast<int>(pid), static_cast<int>(node), static_cast<long>(sync));
}

// Every sync sent in a block goes to the block's sync manager.
int32_t resolveSync(SyncSignal&)
{
    return SyncManager::pidOfBlock();
}

std::string hex(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// An entry's address in the traces (as its text form shows it), so that one history entry can be
// followed through them.
std::string address(const void* entry)
{
    char text[24];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(entry)));
    return text;
}

std::unique_ptr<DiagBuffer> makeDiag(const char* name, const char* format, const char* header)
{
    auto buffer = std::make_unique<DiagBuffer>(name, format, DIAG_RAM, 30, 2, 4);
    // The column header is the buffer's first entry, written with a format of its own.
    buffer->enter("%s", header);
    return buffer;
}
}  // namespace

SyncManager::SyncManager() : AppProcess("SyncManager", PRIORITY, STACK_SIZE, 0), block(OSUtil::GetCurrentBlock())
{
    SyncSignal::setSyncResolver(&resolveSync);
    SyncManagerTable& table = syncManagers();
    MutexLock guard(table.lock);
    // From here on the block's senders resolve to this process.
    table.byBlock.Insert(block, GetPid());
}

SyncManager::~SyncManager()
{
    {
        // The entry goes first, so that no sender resolves to a process about to be killed. The
        // lock is given up before the kill, which may wait for long.
        SyncManagerTable& table = syncManagers();
        MutexLock guard(table.lock);
        table.byBlock.Remove(block);
    }
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // Freed only after the kill, when no handler can be using the list any more. After phase 6 the
    // list is empty, so nothing is freed twice.
    for (AwaitSyncsSig* wait : registeredWaits)
        wait->free();
    // Ended without its DEINIT phase 6: the block's tables must neither point to its freed buffer nor
    // fill up with the entries of ended blocks.
    leaveBlockTables();
}

int32_t SyncManager::pidOfBlock()
{
    SyncManagerTable& table = syncManagers();
    MutexLock guard(table.lock);
    // The caller's block counts, not the manager's; a block without a manager gives 0.
    const int32_t current = OSUtil::GetCurrentBlock();
    return table.byBlock.Contains(current) ? table.byBlock.Get(current) : 0;
}

// Each of the manager's own signal types goes to one handler, which then has to free the signal,
// return it or keep it as a registered wait.
void SyncManager::sigHandler(SigBase* signal)
{
    // A check is also a wait: it is tested first.
    if (auto* clear = signalCast<ClearSig>(signal))
        onClear(clear);
    else if (auto* sync = signalCast<SyncSignal>(signal))
        onSync(sync);
    else if (auto* data = signalCast<VeltoGenericDataSig>(signal))
        onBusData(data);
    else if (auto* notice = signalCast<VeltoGenericNetSig>(signal))
        onBusNotice(notice);
    else if (auto* check = signalCast<CheckSyncSig>(signal))
        onCheck(check);
    else if (auto* await = signalCast<AwaitSyncsSig>(signal))
        onAwait(await);
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(command);
    else if (auto* withDraw = signalCast<WithDrawSignal>(signal))
        onWithDraw(withDraw);
    else if (signalCast<DecCounter>(signal) != nullptr)
        signal->free();  // the answer to a decrement that came over the bus
    else if (auto* map = signalCast<MapSyncSig>(signal))
        onMap(map);
    else
        handleSystemSignal(signal);
}

// Phase 1 has to come before phase 2, which uses the bus process id found there. With id 0 there
// is nobody to register with, and the registration for the channel is left out.
void SyncManager::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        veltoNodePid = signal->getPid("VeltoNode", true);
        CounterUtil::registerBusPid(veltoNodePid);
        busPidRegistered = true;
    }
    else if (signal->getPhase() == 2)
    {
        if (veltoNodePid != 0)
            OSUtil::Send(new VeltoGenericRegSig(GetPid(), SyncBusMessage::CHANNEL), veltoNodePid);
        // The buffers exist only between phase 2 and phase 6, which is why their users test for
        // null.
        waitDiag = makeDiag("SYNCWIT", "%s, %s", "Operation, SyncList");
        historyDiag = makeDiag("SYNCHST", "%li, %s", "Sync, Valid");
        syncDiag = makeDiag("SYNC", "%c, %i, %i, %li", "Broad/Intern/eXternal/Clear/All, PID, Node, Sync");
        {
            SyncDiagTable& table = syncDiagTable();
            MutexLock guard(table.lock);
            table.syncDiags.Insert(block, syncDiag.get());
        }
        // Installed last, when the table already has the buffer that the hook looks for.
        SyncSignal::setSyncNotifyHook(&onSyncSent);
    }
    AppProcess::DefaultInitHandler(signal);
}

void SyncManager::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
    {
        // Comes first because it still writes an 'A' row into the buffer that leaveBlockTables
        // frees.
        clearHistory();
        for (AwaitSyncsSig* wait : registeredWaits)
            wait->free();
        // The freed waits must leave the list, or the destructor would free them again.
        registeredWaits.clear();
        refused.clear();
        veltoNodePid = 0;
        waitDiag.reset();
        historyDiag.reset();
        leaveBlockTables();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Runs in phase 6 and again in the destructor; the null buffer and the cleared flag make the
// second run do nothing.
void SyncManager::leaveBlockTables()
{
    if (syncDiag != nullptr)
    {
        SyncDiagTable& table = syncDiagTable();
        MutexLock guard(table.lock);
        // Removed and freed under one lock: a sender in onSyncSent has either finished its row or
        // finds no entry.
        table.syncDiags.Remove(block);
        syncDiag.reset();
    }
    if (busPidRegistered)
        CounterUtil::unregisterBusPid(block);
    busPidRegistered = false;
}

bool SyncManager::isValidStamp(int32_t stamp) const
{
    // With a current stamp of 7, stamps 7 and 0 pass and 6 is out of date.
    return stamp == 0 || stamp == ALWAYS_VALID_STAMP || stamp == Cosy::currentAnalysisStamp();
}

void SyncManager::syncRow(char kind, int32_t node, int32_t sync)
{
    if (syncDiag != nullptr)
        syncDiagRow(*syncDiag, kind, GetPid(), node, sync);
}

// Called in the sending process, so it has no manager object at hand and finds the buffer by
// block. 'B' marks the numbers that onSync can put on the bus, 'I' the rest.
void SyncManager::onSyncSent(int32_t pid, int32_t sync)
{
    SyncDiagTable& table = syncDiagTable();
    MutexLock guard(table.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    if (!table.syncDiags.Contains(current))
        return;
    syncDiagRow(*table.syncDiags.Get(current), sync < FIRST_PRIVATE_SYNC ? 'B' : 'I', pid, OWN_NODE, sync);
}

void SyncManager::onSync(SyncSignal* signal)
{
    SignalHandle<SyncSignal> held(signal);
    const int32_t sync = held->getSyncNumber();
    const int32_t stamp = held->getAnalysisStamp();
    TRACE_STREAM(sigScope, 1, "SYMA-Sync-Received '" << sync << "', stamp=" << stamp << "(registered="
                                                     << registeredWaits.size() << ", in history=" << history.size() << ")");
    const char* validity = "OUT-OF-DATE";
    if (!isValidStamp(stamp))
        TRACE_STREAM(sigScope, 1, "---> sync out of date : analysis stamp=" << stamp << " / sync=" << sync);
    else
    {
        validity = "OK";
        // There are three ranges: numbers below the private ones go to the bus and the history,
        // private ones only to waits already registered, and numbers above them to the history
        // without the bus.
        if (sync >= FIRST_PRIVATE_SYNC && sync <= LAST_PRIVATE_SYNC)
        {
            TRACE_STREAM(sigScope, 1, "---> list private sync " << sync << " to distribute.");
            // The entry is temporary: a wait registered after this call will not find the sync, so
            // its consumer has to wait first, as RunElmt::execute does for CALL.
            Sync passing(sync);
            distribute(passing);
        }
        else
        {
            if (sync < FIRST_PRIVATE_SYNC)
            {
                TRACE_STREAM(sigScope, 1, "---> broadcast sync via can " << sync);
                // Syncs from the bus take applyBusMessage instead and so are not sent out again
                // from here.
                CounterUtil::sendToBus(SyncBusMessage::sync(sync, stamp), veltoNodePid);
            }
            TRACE_STREAM(sigScope, 1, "---> add sync " << sync << " to history and distribute.");
            addAndDistribute(sync);
            raiseMapped(sync, stamp);
        }
    }
    // Outdated syncs get a row too, marked as such.
    if (historyDiag != nullptr)
        historyDiag->enter(nullptr, static_cast<long>(sync), validity);
}

void SyncManager::raiseMapped(int32_t sync, int32_t stamp)
{
    // A mapping is followed one level only.
    const auto mapping = syncMap.find(sync);
    if (mapping == syncMap.end())
        return;
    const int32_t target = mapping->second;
    TRACE_STREAM(sigScope, 1, "---> add MAPPED sync " << target << " to history and distribute.");
    addAndDistribute(target);
    // Compared without sign, so a negative target stays off the bus: -1 becomes 4294967295.
    if (static_cast<uint32_t>(target) < static_cast<uint32_t>(FIRST_PRIVATE_SYNC))
    {
        TRACE_STREAM(sigScope, 1, "---> broadcast MAPPED sync via can " << target);
        CounterUtil::sendToBus(SyncBusMessage::sync(target, stamp), veltoNodePid);
    }
}

void SyncManager::onMap(MapSyncSig* signal)
{
    SignalHandle<MapSyncSig> held(signal);
    // ERASE as the target removes the mapping; any other target replaces an earlier one for the
    // same sync.
    if (held->target == MapSyncSig::ERASE)
    {
        TRACE_STREAM(sigScope, 1, "SYMA- Erase Sync map for " << held->sync);
        syncMap.erase(held->sync);
    }
    else
    {
        TRACE_STREAM(sigScope, 1, "SYMA- Map Sync " << held->sync << " to " << held->target);
        syncMap[held->sync] = held->target;
    }
}

void SyncManager::onBusData(VeltoGenericDataSig* signal)
{
    uint8_t* bytes = nullptr;
    uint16_t length = 0;
    signal->TakeData(bytes, length);
    // Takes over the bytes, so that every return below releases them; node and error are read
    // before the signal is freed.
    std::unique_ptr<uint8_t[]> payload(bytes);
    const auto node = signal->GetNode16();
    const uint32_t error = signal->error;
    signal->free();
    SyncBusMessage message = SyncBusMessage::sync(0, 0);
    if (!SyncBusMessage::decode(payload.get(), length, message))
    {
        TRACE_STREAM(busScope, 1, "SYMA- VELTO message of " << length << " bytes dropped");
        return;
    }
    // What arrives from the bus names its sender; the block's own message, given back, names none.
    if (node == VELTO_NO_NODE)
    {
        onOwnMessageBack(message, error);
        return;
    }
    TRACE_STREAM(busScope, 1, "SYMA- VELTO [" << message.function() << "] sync=" << message.syncNumber() << ", stamp="
                                              << message.stamp() << ", capture=" << (message.capture() ? "true" : "false"));
    TRACE_DATA(busScope, payload.get(), length);
    if (message.capture())
    {
        TRACE_STREAM(busScope, 1, "SYMA- VELTO Semaphore not yet implemented!");
        return;
    }
    applyBusMessage(message, node);
}

void SyncManager::onOwnMessageBack(const SyncBusMessage& message, uint32_t error)
{
    // Applied here when it was sent; one that went out needs nothing more.
    if (error != VELTO_ERR_NO_NODE_NUMBER)
        return;
    TRACE_STREAM(busScope, 1, "SYMA- VELTO [" << message.function() << "] sync=" << message.syncNumber()
                                              << " refused, the node has no number yet: kept");
    // A full queue gives up its oldest message for the new one.
    if (refused.size() == REFUSED_LIMIT)
    {
        TRACE_STREAM(busScope, 1, "SYMA- VELTO [" << refused.front().function() << "] sync="
                                                  << refused.front().syncNumber() << " dropped, the node got no number");
        refused.pop_front();
    }
    refused.push_back(message);
}

void SyncManager::onBusNotice(VeltoGenericNetSig* notice)
{
    SignalHandle<VeltoGenericNetSig> held(notice);
    if (held->GetKind() != VeltoGenericNetSig::KIND_CONNECTED || refused.empty())
        return;
    TRACE_STREAM(busScope, 1, "SYMA- VELTO node # " << held->GetNodeNumber() << " connected: " << refused.size()
                                                    << " refused messages sent again");
    // Refused again, they come back and wait for the next number.
    std::deque<SyncBusMessage> waiting;
    // Emptied before sending, so that messages refused anew collect in a fresh queue and the loop
    // runs over a fixed set. The oldest go first, which keeps a clear behind the sync it followed.
    waiting.swap(refused);
    for (const SyncBusMessage& message : waiting)
        CounterUtil::sendToBus(message, veltoNodePid);
}

void SyncManager::applyBusMessage(const SyncBusMessage& message, uint16_t node)
{
    const int32_t sync = message.syncNumber();
    const int32_t stamp = message.stamp();
    const int32_t counter = message.counterNumber();
    switch (message.function())
    {
    case SyncBusMessage::SYNC:
        // Narrower than isValidStamp: from the bus only 0 and the current stamp count, and
        // ALWAYS_VALID_STAMP has no exemption here.
        if (stamp != 0 && stamp != Cosy::currentAnalysisStamp())
        {
            TRACE_STREAM(busScope, 1, "SYMA- VELTO sync out of date : analysis stamp=" << stamp << " / sync=" << sync);
            return;
        }
        syncRow('X', node, sync);
        TRACE_STREAM(busScope, 1, "SYMA-VELTO-Sync-Received '" << sync << "' stamp=" << stamp);
        // A mapping is not applied to a sync from the bus; raiseMapped is called by onSync alone.
        addAndDistribute(sync);
        break;
    case SyncBusMessage::CLR:
        TRACE_STREAM(busScope, 1, "SYMA- VELTO-CLR '" << sync << "' by node " << node);
        eraseOne(sync, node);
        break;
    case SyncBusMessage::INC:
        TRACE_STREAM(busScope, 1, "SYMA- VELTO-INC [" << counter << "] sync=" << sync);
        // Nothing counts the analysis-phase barrier up; a peer's increment must not stop this node.
        if (counter == ValueChange::PHASE_COUNTER)
        {
            TRACE_STREAM(busScope, 1, "SYMA- VELTO-INC of the analysis-phase counter from node " << node << " dropped");
            return;
        }
        // The peer's node number goes along with the change in place of OWN_NODE.
        CounterUtil::incEx(counter, 0, sync, node, ValueChange::KIND_PLAIN, 0);
        break;
    case SyncBusMessage::DEC:
        TRACE_STREAM(busScope, 1, "SYMA- VELTO-DEC [" << counter << "] sync=" << sync << ", ana stamp=" << stamp);
        CounterUtil::decEx(counter, 0, sync, stamp, node, ValueChange::KIND_PLAIN, 0);
        break;
    case SyncBusMessage::INC_RELOAD:
        TRACE_STREAM(busScope, 1, "SYMA- VELTO-INC RELOAD [" << counter << "]");
        CounterUtil::incReload(counter, 0, node, 0);
        break;
    case SyncBusMessage::DEC_RELOAD:
        TRACE_STREAM(busScope, 1, "SYMA- VELTO-DEC RELOAD [" << counter << "]");
        CounterUtil::decReload(counter, 0, node, 0);
        break;
    default: TRACE_STREAM(busScope, 1, "SYMA- VELTO unkwon function!"); break;
    }
}

void SyncManager::addAndDistribute(int32_t sync)
{
    Sync& entry = history.try_emplace(sync, sync).first->second;
    // A sync sent again is new for everybody: if consumer A has used up sync 5, clearing lets A's
    // next wait have it once more.
    entry.clearConsumers();
    TRACE_STREAM(distributeScope, 1, "SyncManager sync " << sync << " added to history, obj=" << address(&entry));
    distribute(entry);
}

void SyncManager::distribute(Sync& entry)
{
    TRACE_STREAM(distributeScope, 1, "SyncManager distribute: " << entry.toString() << ", ristered lists["
                                                                << registeredWaits.size() << "]");
    for (auto wait = registeredWaits.begin(); wait != registeredWaits.end();)
    {
        if (!syncFind(**wait, entry))
        {
            ++wait;
            continue;
        }
        // Taken off the list before it is returned, as the signal then belongs to its sender.
        // erase gives the next position, so the loop must not advance again.
        AwaitSyncsSig* answered = *wait;
        wait = registeredWaits.erase(wait);
        answered->fulfilled = 1;
        TRACE_STREAM(distributeScope, 1, "SyncManager return AwaitSyncsSig to consumer=" << hex(answered->consumer));
        answered->ReturnToSender();
    }
}

// Tries one sync on one wait and tells whether the wait has found something. In CONSUME mode a
// consumer gets each sending of a sync once: with two waits of A and one of B for sync 5, the
// first of A and the one of B are answered, and the second of A stays registered.
bool SyncManager::syncFind(AwaitSyncsSig& wait, Sync& entry)
{
    const int32_t number = entry.getSyncNumber();
    TRACE_STREAM(findScope, 1, "SyncManager : syncFind : sync=" << number);
    if (wait.awaited.count(number) == 0)
        return !wait.found.empty();
    TRACE_STREAM(findScope, 1, ".... sync found YES");
    if (wait.consumeMode == AwaitSyncsSig::CONSUME)
    {
        TRACE_STREAM(findScope, 1, ".... consumable YES");
        if (!entry.consume(wait.consumer))
            return !wait.found.empty();
        TRACE_STREAM(findScope, 1, ".... : consumed YES, by " << hex(wait.consumer));
    }
    else
        TRACE_STREAM(findScope, 1, ".... consumable NO");
    wait.found.insert(number);
    return !wait.found.empty();
}

bool SyncManager::intersection(AwaitSyncsSig& wait)
{
    // begin() may not be read on an empty set; a wait for nothing finds nothing.
    if (!wait.awaited.empty())
        TRACE_STREAM(distributeScope, 1, "SYMA- sync intersection : sync=" << *wait.awaited.begin());
    // There is no early exit: a consuming wait for 5 and 7 uses up both when both are in the
    // history and new for its consumer.
    for (int32_t number : wait.awaited)
    {
        const auto entry = history.find(number);
        if (entry == history.end())
            continue;
        TRACE_STREAM(distributeScope, 1, ".... : sync found = " << number << ", obj=" << address(&entry->second));
        TRACE_STREAM(distributeScope, 1, ".... : " << (wait.consumeMode == AwaitSyncsSig::CONSUME ? "try to consume"
                                                                                                : "check only"));
        const bool fresh = wait.consumeMode == AwaitSyncsSig::CONSUME ? entry->second.consume(wait.consumer)
                                                                      : entry->second.isFreeFor(wait.consumer);
        TRACE_STREAM(distributeScope, 1, ".... : '" << entry->second.toString() << "' is "
                                                    << (fresh ? "NEW for" : "already consumed by")
                                                    << " consumer=" << hex(wait.consumer));
        if (fresh)
            wait.found.insert(number);
    }
    return !wait.found.empty();
}

// Answered at once either way and never registered, which is what DCPO's polling relies on.
void SyncManager::onCheck(CheckSyncSig* signal)
{
    const bool available = intersection(*signal);
    signal->fulfilled = available ? 1 : 0;
    TRACE_STREAM(sigScope, 1, "SYMA- CheckSyncSig : sync available=" << signal->fulfilled << " / " << signal->toText());
    signal->ReturnToSender();
}

void SyncManager::onAwait(AwaitSyncsSig* signal)
{
    // The history comes first, so a sync kept there from before the wait is not missed.
    const bool direct = intersection(*signal);
    const char* operation = direct ? "DIRECT" : "REGIST";
    TRACE_STREAM(sigScope, 1, "SYMA- AwaitSyncsSig :" << signal->toText() << " --> " << operation);
    // Written before the signal is returned; after that it may no longer be read.
    if (waitDiag != nullptr)
        waitDiag->enter(nullptr, operation, signal->toText().c_str());
    if (direct)
    {
        signal->fulfilled = 1;
        signal->ReturnToSender();
    }
    else
        registeredWaits.push_back(signal);
}

void SyncManager::onWithDraw(WithDrawSignal* signal)
{
    // The sender of the withdrawal decides which waits are dropped. The answer goes back last, so
    // when it arrives, none that had reached this manager before is registered any more.
    const int32_t requester = signal->getSender();
    TRACE_STREAM(sigScope, 1, "SYMA- WithDrawSignal SyncManager. PID of requester=" << hex(requester) << " ...");
    int returned = 0;
    for (auto wait = registeredWaits.begin(); wait != registeredWaits.end();)
    {
        if ((*wait)->getSender() != requester)
        {
            ++wait;
            continue;
        }
        // Nothing of the halted run waits for them any more.
        (*wait)->free();
        wait = registeredWaits.erase(wait);
        ++returned;
    }
    char count[16];
    std::snprintf(count, sizeof count, "%8d", returned);
    TRACE_STREAM(sigScope, 1, ".... " << count << " AwaitSyncsSig withdrawn.");
    signal->ReturnToSender();
}

void SyncManager::onClear(ClearSig* signal)
{
    SignalHandle<ClearSig> held(signal);
    TRACE_STREAM(sigScope, 1, "SYMA- 'ClearSig: clear " << (held->all ? "ALL" : "single") << ", done as "
                                                        << (held->broadcast ? "BROADCAST" : "local only")
                                                        << ", sync=" << held->sync << ", id=" << held->id << "'");
    // A negative number clears everything, even without the all flag; the broadcast flag counts
    // only for a single sync.
    if (held->all || held->sync < 0)
    {
        TRACE_STREAM(sigScope, 1, ".... clear ALL syncs (no broadcasting) - by node '-1'");
        clearHistory();
    }
    else
    {
        TRACE_STREAM(sigScope, 1, ".... clear " << held->sync << " (no broadcasting) - by node '42'");
        // Sent from here, the clear follows on the bus every sync this manager sent before it.
        if (held->broadcast)
            CounterUtil::sendToBus(SyncBusMessage::clear(held->sync), veltoNodePid);
        eraseOne(held->sync, OWN_NODE);
    }
}

void SyncManager::eraseOne(int32_t sync, int32_t node)
{
    // Erasing a number that is not there does nothing, and the row is written all the same.
    // Registered waits are not touched.
    history.erase(sync);
    syncRow('C', node, sync);
}

void SyncManager::clearHistory()
{
    history.clear();
    syncRow('A', OWN_NODE, -1);
}

std::string SyncManager::historyListing() const
{
    char size[32];
    std::snprintf(size, sizeof size, " size=%i\n", static_cast<int>(history.size()));
    std::string text = size;
    for (const auto& entry : history)
        text += entry.second.toString() + "\n";
    return text;
}

std::string SyncManager::waitsListing() const
{
    std::string text = " size=" + std::to_string(registeredWaits.size()) + "\n";
    for (const AwaitSyncsSig* wait : registeredWaits)
        text += wait->toText();
    return text;
}

void SyncManager::onCommand(TotabSignal* command)
{
    TRACE_STREAM(sigScope, 1, "SYMA- TotabSignal '" << command->getInstruction() << "'");
    std::string text;
    int32_t code = 0;
    switch (command->getToken())
    {
    case MAPSYNC:
        // The map goes through the sequencer's operation, which refuses what cannot be mapped.
        if (!Cosy::mapSync(command->getInt(0, 0), command->getInt(1, 0)))
            code = REPLY_NOT_MAPPABLE;
        break;
    case ERASESYNCMAP: Cosy::unmapSync(command->getInt(0, 0)); break;
    case MAPSYNC_QUERY: {
        const auto mapping = syncMap.find(command->getInt(0, 0));
        // ERASE doubles as the answer for a sync without a mapping. The map is read directly here,
        // while changes to it are made in onMap.
        command->setInt(mapping != syncMap.end() ? mapping->second : MapSyncSig::ERASE, 1, 0);
        break;
    }
    case DBUG_WAIT: text = "AwaitSync" + waitsListing(); break;
    case DBUG_SYNC: text = "Sync history" + historyListing(); break;
    default:
        text = "Unknown Instruction :(";
        code = REPLY_NOT_ACCEPTED;
        break;
    }
    command->setReplyCode(code);
    // Acknowledged only with code 0; a refused mapping and an unknown token both come back with 0
    // here and their own code.
    command->setAck(code == 0 ? 1 : 0);
    // The listings are read from the trace output.
    TRACE_FORCE_STREAM("SYMA- " << text);
    // Comes last, after code and acknowledgement are in the command, which must not be used here
    // afterwards.
    command->ReturnToSender();
}
