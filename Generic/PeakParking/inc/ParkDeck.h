#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ParkPosition.h"

class DiagBuffer;
class ListSignal;
class ParsedCommand;

// The positions of one parking deck (one valve) in the order of their numbers, with a cursor and the
// stepping rules of parking and repetition. Parking steps move the cursor forward only; repetition steps
// move it both ways; no step leaves the deck's positions. Every step on an empty deck hands out the
// empty-deck value and changes nothing. A copy puts its cursor on its own first position.
//
// Threads: used by the thread that holds it.
class ParkDeck
{
public:
    ParkDeck() = default;
    ParkDeck(const ParkDeck& other);
    ParkDeck& operator=(const ParkDeck& other);

    void clear();
    ParkPosition reset(bool clearCount);
    void addPosition(int32_t num, int32_t val, bool ignore, int32_t deckNumber);
    bool currentValue(ParkPosition& out) const;
    ParkPosition activateCurrent();
    bool firstFlagged(ParkPosition& out) const;

    bool isEmpty() const { return positions.empty(); }
    bool isSingle() const { return positions.size() == 1; }
    bool isFinished() const { return positions.empty() || exhausted; }
    bool isAtLastOrLimit() const;
    bool isAtBoundary(bool lookAhead) const;
    size_t size() const { return positions.size(); }

    // Parking steps.
    ParkPosition first(int32_t count, double time);
    void markCurrent(int32_t count, double time);
    ParkPosition next(bool selective, int32_t count, double time);
    ParkPosition advance(int32_t count, double time);
    ParkPosition advanceSelective(int32_t count, double time);

    // Repetition steps.
    ParkPosition startRepeat(const ParkPosition& reference, int32_t count, double time);
    ParkPosition repeatNext(int32_t count, double time);
    ParkPosition repeatBack(int32_t count, double time, bool keepA, bool keepB);
    ParkPosition repeatFront(int32_t count, double time);

    void setExhausted(bool flag) { exhausted = flag; }
    void setUntouched(bool flag) { untouched = flag; }
    void lostParkedSnip(int32_t val, int32_t count);

    // "number:cursor val; val,ignore,deck; ...", empty for an empty deck.
    std::string text() const;
    void list(ListSignal& listSignal, const std::string& prefix) const;
    void listPathAdd(ListSignal& listSignal) const;
    void logPath(DiagBuffer& diagBuffer, int32_t pathId, int32_t crc) const;
    // Writes "number:role:cursor val; state; ..." as repetition lineIndex of the command's string output 0.
    void reportLine(ParsedCommand& command, uint32_t& lineIndex, int32_t role) const;

    int32_t getNumber() const { return number; }
    void setNumber(int32_t value) { number = value; }
    void setPositionLimit(int32_t limit) { positionLimit = limit; }
    bool isActive() const { return active; }
    bool isFresh() const { return fresh; }
    bool isExhausted() const { return exhausted; }
    bool isUntouched() const { return untouched; }
    const std::map<int32_t, ParkPosition>& getPositions() const { return positions; }

private:
    using Positions = std::map<int32_t, ParkPosition>;

    bool onFirst() const { return cursor == positions.begin(); }
    bool onLast() const { return std::next(cursor) == positions.end(); }
    bool limitReached(int32_t used) const { return positionLimit >= 1 && used >= positionLimit; }
    Positions::iterator firstParked();

    Positions positions;
    Positions::iterator cursor = positions.end();
    int32_t number = 0;
    bool active = false;
    bool fresh = true;
    bool exhausted = false;
    bool untouched = true;
    int32_t positionLimit = 0;
    int32_t usedCount = 0;
    bool backwards = false;
};
