#pragma once

#include <cstdint>
#include <vector>

#include "SigBase.h"
#include "SigContainer.h"

// A list's wait for one sync: the sync manager answers it (returns it to the list) with available set
// once the sync is there, consuming it. Owned by one thread at a time.
class AwaitSyncsSig : public SigBase
{
    TYPED_OBJECT(AwaitSyncsSig)

public:
    AwaitSyncsSig();
    AwaitSyncsSig(int32_t sync, int32_t analysisStamp);
    ~AwaitSyncsSig() override;

    int32_t getSync() const { return sync; }
    int32_t getAnalysisStamp() const { return analysisStamp; }
    bool isAvailable() const { return available; }
    void setAvailable(bool value) { available = value; }

private:
    int32_t sync = 0;
    int32_t analysisStamp = 0;
    bool available = false;
};

// A list's question whether one of its syncs is there now: the sync manager answers it at once, with
// available set when one is, and consumes nothing. Its type test answers for AwaitSyncsSig as well, so
// it is tested first.
class CheckSyncSig : public AwaitSyncsSig
{
    TYPED_OBJECT(CheckSyncSig)

public:
    CheckSyncSig();
    CheckSyncSig(const std::vector<int32_t>& syncs, int32_t analysisStamp);
    ~CheckSyncSig() override;

    const std::vector<int32_t>& getSyncs() const { return syncs; }

private:
    std::vector<int32_t> syncs;
};

// A halting list gives back its parked waits; the sync manager returns the signal, with the signal it
// carries for the list to answer, once they are gone.
class WithDrawSignal : public SigContainer
{
    TYPED_OBJECT(WithDrawSignal)

public:
    WithDrawSignal();
    ~WithDrawSignal() override;
};
