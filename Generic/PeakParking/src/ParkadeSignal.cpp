/*
 * Registers the signal that carries a deck position, built either from single values, as for a
 * registration, or from a ParkPosition.
 */
#include "ParkadeSignal.h"

#include "ParkPosition.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ParkadeSignal, SigBase, SignalType::KIND_SIGNAL, "ParkadeSignal")

ParkadeSignal::ParkadeSignal() = default;

ParkadeSignal::ParkadeSignal(double position, int32_t deck, uint8_t deregister, uint8_t wantPosition,
                             int32_t deckPositions)
    : position(position), deregister(deregister), wantPosition(wantPosition), deck(deck), deckPositions(deckPositions)
{
}

// The deregister and wantPosition flags are not in the record, so they keep their class defaults.
ParkadeSignal::ParkadeSignal(const ParkPosition& record, int32_t deckPositions)
    : position(record.val), deck(record.deck), countSinceRun(record.countSinceRun), snipRepeat(record.snipRepeat),
      bnd(record.bnd), deckPositions(deckPositions)
{
}

ParkadeSignal::~ParkadeSignal() = default;
