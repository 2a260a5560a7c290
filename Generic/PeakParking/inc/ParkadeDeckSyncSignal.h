#pragma once

#include <cstdint>

#include "SigBase.h"

// To "Parkade": the sequencer syncs to raise for a deck: syncFirst while the park deck is the path's first deck,
// syncOther otherwise, with the analysis stamp.
//
// Threads: owned by one process at a time.
class ParkadeDeckSyncSignal : public SigBase
{
    TYPED_OBJECT(ParkadeDeckSyncSignal)

public:
    ParkadeDeckSyncSignal();
    ParkadeDeckSyncSignal(int32_t syncFirst, int32_t syncOther, int32_t anaStamp);
    ~ParkadeDeckSyncSignal() override;

    int32_t getSyncFirst() const { return syncFirst; }
    int32_t getSyncOther() const { return syncOther; }
    int32_t getAnaStamp() const { return anaStamp; }

private:
    int32_t syncFirst = 0;
    int32_t syncOther = 0;
    int32_t anaStamp = 0;
};
