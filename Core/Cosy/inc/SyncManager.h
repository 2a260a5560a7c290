#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "Sync.h"
#include "SyncBusMessage.h"

class AwaitSyncsSig;
class CheckSyncSig;
class ClearSig;
class MapSyncSig;
class DiagBuffer;
class SyncSignal;
class TotabSignal;
class VeltoGenericDataSig;
class VeltoGenericNetSig;
class WithDrawSignal;

// The block's sync manager "SyncManager": it keeps the history of the syncs that happened in the
// block, answers the lists' waits for syncs and parks those that cannot be answered yet. A sync is
// valid while its analysis stamp is 0, 4096 or the block's current stamp. Global syncs (below 70000)
// go to every node of the bus first; what other nodes send on the bus channel (syncs, clears, counter
// changes) is applied here, never sent back. Every message this block gives to its bus node comes back
// here: one that the bus node refused because the node had no number yet (it is on its way to one, or
// gave it up to find a free one) is sent again once the node has its number, so that no other node
// misses it.
class SyncManager final : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_NOT_ACCEPTED = 909;
    // A sync map whose source or target lies outside the mappable ranges.
    static constexpr int32_t REPLY_NOT_MAPPABLE = 502;
    // Syncs of one run of one list: they answer a parked wait or are dropped, never kept.
    static constexpr int32_t FIRST_PRIVATE_SYNC = 70000;
    static constexpr int32_t LAST_PRIVATE_SYNC = 79999;
    static constexpr int32_t ALWAYS_VALID_STAMP = 4096;
    // The most refused bus messages kept for the node's number (a node that left the bus for good
    // never gets one); beyond it the oldest is dropped.
    static constexpr size_t REFUSED_LIMIT = 256;

    SyncManager();
    ~SyncManager() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The sync manager of the calling block; 0 when it has none.
    static int32_t pidOfBlock();
    // Told of every sync a process sends: a row 'B' (global sync) or 'I' (any other) with the sending
    // pid in the "SYNC" buffer of the calling block, when the block has one.
    static void onSyncSent(int32_t pid, int32_t sync);

private:
    void onSync(SyncSignal* signal);
    void onBusData(VeltoGenericDataSig* signal);
    void applyBusMessage(const SyncBusMessage& message, uint16_t node);
    // One of the block's own messages come back from the bus node: kept when it was refused.
    void onOwnMessageBack(const SyncBusMessage& message, uint32_t error);
    // Once the node has its number, the refused messages go out again in their order.
    void onBusNotice(VeltoGenericNetSig* notice);
    void onAwait(AwaitSyncsSig* signal);
    void onCheck(CheckSyncSig* signal);
    void onWithDraw(WithDrawSignal* signal);
    void onClear(ClearSig* signal);
    void onMap(MapSyncSig* signal);
    void onCommand(TotabSignal* command);
    // Adds the sync to the history (its consumers cleared) and answers the parked waits it fulfils.
    void addAndDistribute(int32_t sync);
    // Raises the target the sync is mapped to, if any, with the sync's stamp.
    void raiseMapped(int32_t sync, int32_t stamp);
    void distribute(Sync& entry);
    // Whether the entry answers the wait (recorded in its found set).
    static bool syncFind(AwaitSyncsSig& wait, Sync& entry);
    bool intersection(AwaitSyncsSig& wait);
    void eraseOne(int32_t sync, int32_t node);
    void clearHistory();
    // Takes the block's entries out of the tables of every block: its "SYNC" buffer and its bus node.
    void leaveBlockTables();
    void syncRow(char kind, int32_t node, int32_t sync);
    std::string historyListing() const;
    std::string waitsListing() const;
    bool isValidStamp(int32_t stamp) const;

    const int32_t block;
    std::map<int32_t, Sync> history;
    // Raised with the source whenever the source is raised.
    std::map<int32_t, int32_t> syncMap;
    std::list<AwaitSyncsSig*> registeredWaits;
    int32_t veltoNodePid = 0;
    // Refused by the bus node while it had no number, oldest first.
    std::deque<SyncBusMessage> refused;
    bool busPidRegistered = false;
    std::unique_ptr<DiagBuffer> waitDiag;
    std::unique_ptr<DiagBuffer> historyDiag;
    std::unique_ptr<DiagBuffer> syncDiag;
};
