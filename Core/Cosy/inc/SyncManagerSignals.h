#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "SigBase.h"
#include "SigContainer.h"

// A list's wait for one of a set of syncs: the sync manager returns it to its sender with fulfilled 1
// and the matching syncs in found once one is there; in consume mode a sync answers each consumer only
// once per occurrence. Owned by one thread at a time.
class AwaitSyncsSig : public SigBase
{
    TYPED_OBJECT(AwaitSyncsSig)

public:
    static constexpr uint8_t CONSUME = 1;
    static constexpr uint8_t CHECK_ONLY = 0;

    AwaitSyncsSig();
    AwaitSyncsSig(int32_t consumer, const int32_t* syncs, int32_t count, uint8_t consumeMode, int32_t listWord);
    ~AwaitSyncsSig() override;

    // "list: 0x<consumer> {<sync>,...}\n"
    std::string toText() const;
    // The first sync found, else the first awaited (0 for none).
    int32_t firstSync() const;

    std::set<int32_t> awaited;
    std::set<int32_t> found;
    int32_t fulfilled = 0;
    uint8_t consumeMode = CONSUME;
    int32_t consumer = 0;
    int32_t listWord = 0;
};

// Asks whether one of the syncs is there now, consuming nothing; always answered at once.
class CheckSyncSig : public AwaitSyncsSig
{
    TYPED_OBJECT(CheckSyncSig)

public:
    CheckSyncSig();
    CheckSyncSig(int32_t consumer, const int32_t* syncs, int32_t count, int32_t listWord);
    ~CheckSyncSig() override;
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
