#pragma once

#include <cstdint>

#include "SigBase.h"

struct ParkPosition;

// A valve's registration with "Parkade" for a parking deck (position -1.0), or the position "Parkade"
// tells a registered valve to take, with the record's deck, count, step kind and boundary code and the
// number of positions of that deck in the active path.
//
// Threads: owned by one process at a time.
class ParkadeSignal : public SigBase
{
    TYPED_OBJECT(ParkadeSignal)

public:
    // The deck key of a registration for every deck.
    static constexpr int32_t EVERY_DECK = -1;

    ParkadeSignal();
    // A registration (deregister 0) or a deregistration (1); wantPosition asks for the current position.
    ParkadeSignal(double position, int32_t deck, uint8_t deregister, uint8_t wantPosition, int32_t deckPositions);
    // A position message.
    ParkadeSignal(const ParkPosition& record, int32_t deckPositions);
    ~ParkadeSignal() override;

    double getPosition() const { return position; }
    bool isDeregistration() const { return deregister != 0; }
    bool wantsPosition() const { return wantPosition != 0; }
    int32_t getDeck() const { return deck; }
    int32_t getCountSinceRun() const { return countSinceRun; }
    int32_t getSnipRepeat() const { return snipRepeat; }
    int32_t getBnd() const { return bnd; }
    int32_t getDeckPositions() const { return deckPositions; }

private:
    double position = 0.0;
    uint8_t deregister = 0;
    uint8_t wantPosition = 0;
    int32_t deck = 0;
    int32_t countSinceRun = 0;
    int32_t snipRepeat = 0;
    int32_t bnd = 0;
    int32_t deckPositions = 0;
};
