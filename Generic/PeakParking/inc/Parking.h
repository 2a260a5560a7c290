#pragma once

#include <cstdint>
#include <map>

#include "ParkDeck.h"
#include "ParkPosition.h"

class DiagBuffer;
class ListSignal;
class ParsedCommand;

// The run state of peak parking: the path (defined entry by entry, checked by its checksum, accepted),
// the park deck into which snips are parked and the repeat deck whose snips are replayed, and the
// parking and repetition steps. Every step hands out the position record the valve of its deck is to
// take; starting a repetition swaps the decks, so that parking goes on in the other deck.
//
// Threads: owned by the parking process; used by its thread only.
class Parking
{
public:
    using Decks = std::map<int32_t, ParkDeck>;

    // Path definition.
    void newPath(int32_t id);
    void addPathEntry(int32_t num, int32_t val, bool ignore, int32_t deck);
    int32_t pathCrc();
    ParkPosition acceptPath(int32_t crc, DiagBuffer& diagBuffer);
    void deletePath();
    void listPath(ListSignal& listSignal) const;
    void listParkDeck(ListSignal& listSignal) const;
    void listRepeatDeck(ListSignal& listSignal) const;
    void reportActual(ParsedCommand& command) const;

    // Run support.
    void runStart();
    void incrementParkCount(const char* source);
    ParkPosition loadDecks();
    void setPositionLimit(int32_t limit);
    void currentPosition(int32_t& code, ParkPosition& out) const;
    bool bothCurrent(ParkPosition& parkOut, ParkPosition& repeatOut) const;
    bool firstFlaggedPosition(ParkPosition& out) const;
    int32_t positionCount(int32_t deck) const;
    bool isParkDeckFirst() const;
    // Calendar milliseconds since the last run start.
    double runTime() const;

    // Sequence steps; each hands out the record after the step.
    ParkPosition startParking();
    ParkPosition nextParking(bool countChange);
    ParkPosition doneParking();
    ParkPosition startRepetition();
    ParkPosition nextRepetition();
    ParkPosition frontRepetition();
    ParkPosition backRepetition(bool noPositionChange);
    ParkPosition doneRepetitions();
    void preParking();
    void lostParking(int32_t info, int32_t val, int32_t count);

    bool hasActivePath() const { return !activePath.empty(); }
    bool isPathOpen() const { return pathOpen; }
    const ParkDeck& getParkDeck() const { return parkDeck; }
    const ParkDeck& getRepeatDeck() const { return repeatDeck; }
    const Decks& getDefinedPath() const { return definedPath; }
    const Decks& getActivePath() const { return activePath; }
    int32_t getParkCount() const { return parkCount; }
    bool isSelective() const { return parkSelective; }
    // The path text the checksum is computed over (after the deck under construction is committed).
    std::string pathText();

private:
    static double calendarMillis();

    Decks definedPath;
    ParkDeck pathDeck;
    int32_t buildDeck = 0;
    bool pathOpen = true;
    int32_t pathId = 0;
    Decks activePath;
    int32_t acceptedCrc = 0;

    ParkDeck parkDeck;
    ParkDeck repeatDeck;
    int32_t positionLimit = 0;
    bool parkSelective = false;
    int32_t parkCount = 0;
    double runStartTime = 0.0;
    ParkPosition current = ParkPosition::emptyDeck();
};
