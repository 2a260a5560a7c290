/*
 * Defines the signal that carries two alternative syncs and one stamp; Parkade picks the sync by
 * its park deck when handling it.
 */
#include "ParkadeDeckSyncSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ParkadeDeckSyncSignal, SigBase, SignalType::KIND_SIGNAL, "ParkadeDeckSyncSignal")

ParkadeDeckSyncSignal::ParkadeDeckSyncSignal() = default;

ParkadeDeckSyncSignal::ParkadeDeckSyncSignal(int32_t syncFirst, int32_t syncOther, int32_t anaStamp)
    : syncFirst(syncFirst), syncOther(syncOther), anaStamp(anaStamp)
{
}

ParkadeDeckSyncSignal::~ParkadeDeckSyncSignal() = default;
