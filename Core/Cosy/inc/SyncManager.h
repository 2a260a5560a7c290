#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "AppProcess.h"

class AwaitSyncsSig;
class CheckSyncSig;
class ClearSig;
class SyncSignal;
class WithDrawSignal;

// The block's sync manager "SyncManager": it keeps the syncs that have arrived, per analysis stamp,
// and the waits of the lists for syncs not yet there; a sync that arrives for a parked wait answers the
// wait and is consumed. Every sync sent in the block reaches it. Syncs stay in the block.
class SyncManager final : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_NOT_ACCEPTED = 909;
    // Syncs of one run of one list: they answer a parked wait or are dropped, never kept.
    static constexpr int32_t FIRST_PRIVATE_SYNC = 70000;
    static constexpr int32_t LAST_PRIVATE_SYNC = 79999;

    SyncManager();
    ~SyncManager() override;

    void sigHandler(SigBase* signal) override;

    // The sync manager of the calling block; 0 when it has none.
    static int32_t pidOfBlock();

private:
    void onSync(SyncSignal* signal);
    void onAwait(AwaitSyncsSig* signal);
    void onCheck(CheckSyncSig* signal);
    void onWithDraw(WithDrawSignal* signal);
    void onClear(ClearSig* signal);

    const int32_t block;
    // Arrived syncs by analysis stamp.
    std::map<int32_t, std::set<int32_t>> history;
    std::vector<AwaitSyncsSig*> waits;
};
