#pragma once

#include <cstdint>
#include <string>

// One storage position of a parking deck with its parking state, or the position a parking step hands
// out to the valve of its deck. A value, copied everywhere.
//
// Threads: used by the thread that holds the copy.
struct ParkPosition
{
    // Stores num, val and ignore and clears the state for deck 0, counts included.
    ParkPosition(int32_t num = 0, int32_t val = 0, bool ignore = false);

    // The value callers take for "no position", that of an empty deck, that handed out with no path.
    static ParkPosition none() { return ParkPosition(-1, -1, false); }
    static ParkPosition emptyDeck() { return ParkPosition(0, 0, false); }
    static ParkPosition noPath() { return ParkPosition(0, 0, true); }

    void clearState(int32_t deckNumber, bool clearCount);
    // kind 1 a parking step, 2 a repetition step (which empties the position), 0 a stored position.
    void setStep(int32_t kind, int32_t boundary, int32_t deckNumber);
    void markParked(int32_t count, double time);
    // Parked when the position has a count, else empty.
    void setParkTime(double time);
    void markRepeated(double time);

    // "val:parked:countSinceRun:time".
    const std::string& stateText() const { return text; }
    // "val,ignore,deck".
    std::string pathText() const;

    int32_t num = 0;
    int32_t val = 0;
    bool ignore = false;
    int32_t snipRepeat = 0;
    int32_t bnd = 0;
    int32_t parked = 0;
    int32_t deck = 0;
    int32_t countSinceRun = 0;
    std::string text;

private:
    void rebuildText(double time);
};
