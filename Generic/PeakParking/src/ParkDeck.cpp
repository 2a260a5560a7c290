/*
 * Holds the numbered positions of one deck and a cursor that walks over them, forward while
 * parking and in either direction while repeating. The steps return a copy of the record under the
 * cursor, or the emptyDeck record when there are no positions, so the cursor is dereferenced only
 * in a filled deck. Parking steps share usedCount and exhausted, which hold the cursor at the last
 * position or the limit until reset; repeat steps take their direction from backwards. The text
 * methods turn the same records into checksum input, listings and reports.
 */
#include "ParkDeck.h"

#include "DiagBuffer.h"
#include "ListSignal.h"
#include "ParsedCommand.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope deckScope("ParkingDeck");
}

// The cursor points into the deck's own map, so it cannot be copied from the other deck. A copy
// stands at its first position, while the flags and usedCount are taken over as they are.
ParkDeck::ParkDeck(const ParkDeck& other)
    : positions(other.positions), cursor(positions.begin()), number(other.number), active(other.active),
      fresh(other.fresh), exhausted(other.exhausted), untouched(other.untouched), positionLimit(other.positionLimit),
      usedCount(other.usedCount), backwards(other.backwards)
{
}

ParkDeck& ParkDeck::operator=(const ParkDeck& other)
{
    if (this != &other)
    {
        positions = other.positions;
        // Assigning the map invalidates the old cursor, so it is set again right after.
        cursor = positions.begin();
        number = other.number;
        active = other.active;
        fresh = other.fresh;
        exhausted = other.exhausted;
        untouched = other.untouched;
        positionLimit = other.positionLimit;
        usedCount = other.usedCount;
        backwards = other.backwards;
    }
    return *this;
}

// Empties the map only; number, flags, limit and usedCount stay. The cursor at end() is what
// addPosition looks for.
void ParkDeck::clear()
{
    positions.clear();
    cursor = positions.end();
}

// Returns the deck to its first position with no steps used. With clearCount false the records
// keep countSinceRun. The position limit and the direction are not touched.
ParkPosition ParkDeck::reset(bool clearCount)
{
    active = false;
    fresh = true;
    exhausted = false;
    untouched = true;
    usedCount = 0;
    cursor = positions.begin();
    for (auto& [num, position] : positions)
        position.clearState(number, clearCount);
    return positions.empty() ? ParkPosition::emptyDeck() : cursor->second;
}

// A num that is already there is replaced, so the last entry for a num wins.
void ParkDeck::addPosition(int32_t num, int32_t val, bool ignore, int32_t deckNumber)
{
    active = true;
    ParkPosition& position = positions[num] = ParkPosition(num, val, ignore);
    position.setStep(0, 0, deckNumber);
    position.markParked(0, 0.0);
    if (cursor == positions.end())
        cursor = positions.begin();
}

bool ParkDeck::currentValue(ParkPosition& out) const
{
    if (positions.empty())
        return false;
    out = cursor->second;
    return true;
}

// Activates the deck without moving or marking; usedCount starts at 0 here, but at 1 in first().
ParkPosition ParkDeck::activateCurrent()
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    active = true;
    usedCount = 0;
    return cursor->second;
}

bool ParkDeck::firstFlagged(ParkPosition& out) const
{
    for (const auto& [num, position] : positions)
    {
        if (position.ignore)
        {
            out = position;
            return true;
        }
    }
    return false;
}

bool ParkDeck::isAtLastOrLimit() const { return positions.empty() || onLast() || limitReached(usedCount); }

// Forward, the boundary is the last position or one whose successor is not parked. Backwards it is
// the first position or, with lookAhead, also the second: on the second of six positions the
// answer is true with lookAhead and false without.
bool ParkDeck::isAtBoundary(bool lookAhead) const
{
    if (positions.empty() || positionLimit == 1)
        return true;
    // onFirst() has to be tested first, because std::prev of begin() is not valid; onLast() guards
    // std::next below in the same way.
    if (backwards)
        return onFirst() || (lookAhead && std::prev(cursor) == positions.begin());
    return onLast() || std::next(cursor)->second.parked == 0;
}

ParkPosition ParkDeck::first(int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    active = true;
    cursor = positions.begin();
    usedCount = 1;
    cursor->second.markParked(count, time);
    return cursor->second;
}

void ParkDeck::markCurrent(int32_t count, double time)
{
    if (!positions.empty())
        cursor->second.markParked(count, time);
}

ParkPosition ParkDeck::next(bool selective, int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    if (!active)
        usedCount = 0;
    // An exhausted deck stays where it is and marks nothing; the caller gets the same record
    // again.
    if (exhausted)
    {
        active = true;
        return cursor->second;
    }
    const ParkPosition result = selective ? advanceSelective(count, time) : advance(count, time);
    active = true;
    return result;
}

// Marks the position being left, then moves. Leaving num 2 with count 7 sets its parked to 1, and
// num 3 receives count 7 but is not marked yet. Arriving at the last position already sets
// exhausted.
ParkPosition ParkDeck::advance(int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    cursor->second.markParked(count, time);
    if (onLast() || limitReached(usedCount))
    {
        exhausted = true;
    }
    else
    {
        ++usedCount;
        ++cursor;
        if (onLast() || limitReached(usedCount))
            exhausted = true;
    }
    cursor->second.countSinceRun = count;
    return cursor->second;
}

// Differs from advance in that the position left keeps the count it got on arrival: one reached
// with count 0 is left unmarked even if this step brings a count.
ParkPosition ParkDeck::advanceSelective(int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    // A position counts as parked only when it was given a count on arrival.
    if (cursor->second.countSinceRun != 0)
        cursor->second.setParkTime(time);
    if (onLast())
    {
        exhausted = true;
    }
    else if (std::next(cursor, 2) == positions.end() || limitReached(usedCount + 1))
    {
        if (!exhausted)
        {
            ++cursor;
            ++usedCount;
        }
        exhausted = true;
    }
    else
    {
        ++cursor;
        ++usedCount;
    }
    cursor->second.countSinceRun = count;
    return cursor->second;
}

// Any non-zero parked counts, so positions already repeated (2) are found as well as parked ones
// (1).
ParkDeck::Positions::iterator ParkDeck::firstParked()
{
    for (auto it = positions.begin(); it != positions.end(); ++it)
    {
        if (it->second.parked != 0)
            return it;
    }
    return positions.end();
}

// The reference's position is taken even if it is not parked itself, as long as some position is.
// If none is, the first position is marked with the given count and used.
ParkPosition ParkDeck::startRepeat(const ParkPosition& reference, int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    active = true;
    fresh = false;
    const auto parked = firstParked();
    if (parked == positions.end())
    {
        cursor = positions.begin();
        cursor->second.markParked(count, time);
    }
    else
    {
        // Without a position of the reference's number the repetition begins at the first parked snip.
        const auto match = positions.find(reference.num);
        cursor = match != positions.end() ? match : parked;
    }
    return cursor->second;
}

// An inactive deck is started and repeats its start position without a step. At either end the
// cursor stays and the same position is marked again.
ParkPosition ParkDeck::repeatNext(int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    if (!active)
        startRepeat(ParkPosition::emptyDeck(), count, time);
    else if (backwards)
    {
        if (!onFirst())
            --cursor;
    }
    else if (!onLast())
    {
        ++cursor;
    }
    cursor->second.markRepeated(time);
    return cursor->second;
}

// Leaves backwards set, so later repeatNext calls also go down, until repeatFront clears it.
// Either keep flag repeats the current position instead of stepping.
ParkPosition ParkDeck::repeatBack(int32_t count, double time, bool keepA, bool keepB)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    fresh = false;
    backwards = true;
    if (!active)
        startRepeat(ParkPosition::emptyDeck(), count, time);
    else if (!keepA && !keepB && !onFirst())
        --cursor;
    cursor->second.markRepeated(time);
    return cursor->second;
}

ParkPosition ParkDeck::repeatFront(int32_t count, double time)
{
    if (positions.empty())
        return ParkPosition::emptyDeck();
    active = true;
    fresh = false;
    cursor = firstParked();
    if (cursor == positions.end())
    {
        cursor = positions.begin();
        cursor->second.markParked(count, time);
    }
    backwards = false;
    cursor->second.markRepeated(time);
    return cursor->second;
}

// Both val and count must match, as several nums may share a val. Every match is cleared, with its
// count, and keeps its deck number.
void ParkDeck::lostParkedSnip(int32_t val, int32_t count)
{
    TRACE_STREAM(deckScope, 1, "ParkDeck::lostParkedSnip: " << number << " " << val << " " << count);
    for (auto& [num, position] : positions)
    {
        if (position.val == val && position.countSinceRun == count)
        {
            TRACE_STREAM(deckScope, 1,
                         "ParkDeck::lostParkedSnip: reInit position " << position.deck << " " << position.val << " "
                                                                      << position.stateText());
            position.clearState(position.deck, true);
        }
    }
}

// An empty deck adds nothing. The head carries the val under the cursor, so the text depends on
// where the cursor stands: deck 0 at val 0 begins "0:0; 0,1,0" when its first entry has ignore
// set.
std::string ParkDeck::text() const
{
    if (positions.empty())
        return {};
    std::string result = std::to_string(number) + ":" + std::to_string(cursor->second.val);
    for (const auto& [num, position] : positions)
        result += "; " + position.pathText();
    return result;
}

// The caller's prefix must open the parenthesis that is closed here.
void ParkDeck::list(ListSignal& listSignal, const std::string& prefix) const
{
    listSignal.addLine(prefix + std::to_string(number) + "): <PathOrderNum:Parked=1:CountSinceRun:ParkRunTime>");
    for (const auto& [num, position] : positions)
    {
        if (position.parked != 0)
            listSignal.addLine(position.stateText());
    }
}

// The fields come in the argument order of PATH:ADD, so a listed line has the form of the command.
void ParkDeck::listPathAdd(ListSignal& listSignal) const
{
    for (const auto& [num, position] : positions)
        listSignal.addLine("PATH:ADD " + position.pathText());
}

void ParkDeck::logPath(DiagBuffer& diagBuffer, int32_t pathId, int32_t crc) const
{
    const std::string header = "id " + std::to_string(pathId) + ", crc " + std::to_string(crc) + "\n";
    diagBuffer.enter(nullptr, header.c_str());
    for (const auto& [num, position] : positions)
        diagBuffer.enter(nullptr, (position.pathText() + "\n").c_str());
}

// Moves the caller's lineIndex on, so that successive decks fill successive lines. An empty deck
// still takes a line, with val 0.
void ParkDeck::reportLine(ParsedCommand& command, uint32_t& lineIndex, int32_t role) const
{
    std::string line = std::to_string(number) + ":" + std::to_string(role) + ":" +
                       std::to_string(positions.empty() ? 0 : cursor->second.val);
    for (const auto& [num, position] : positions)
        line += "; " + position.stateText();
    command.setStr(line.c_str(), 0, lineIndex);
    ++lineIndex;
}
