/*
 * Keeps a parking path and steps through its decks. Entries are gathered deck by deck after
 * newPath, and acceptPath turns them into activePath. From that, loadDecks copies the first two
 * decks into parkDeck and repeatDeck. Parking steps move parkDeck and repetition steps move
 * repeatDeck, while startRepetition swaps the two, so that one deck is repeated while the other is
 * filled. The steps share parkCount, the run's start time, parkSelective and current, the position
 * handed out last.
 */
#include "Parking.h"

#include "Checksum.h"
#include "ListSignal.h"
#include "OSUtilClock.h"
#include "ParsedCommand.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope parkingScope("Parking");

// A command argument is a signed word; the checksum is carried as one.
int32_t asSigned(uint32_t value) { return static_cast<int32_t>(value); }
}  // namespace

// Only the path being built is emptied; activePath and the two working decks stay in use until
// acceptPath replaces them.
void Parking::newPath(int32_t id)
{
    pathId = id;
    definedPath.clear();
    pathDeck.reset(true);
    pathDeck.clear();
    pathOpen = true;
}

// Collects entries in pathDeck and moves it to definedPath when the deck number changes. With two
// entries for deck 0 and then one for deck 1, the third call stores deck 0 with both positions,
// and deck 1 stays in pathDeck until pathText stores it.
void Parking::addPathEntry(int32_t num, int32_t val, bool ignore, int32_t deck)
{
    if (!pathOpen)
        return;
    // An inactive pathDeck has no entry yet, so this first one decides which deck is being built.
    if (!pathDeck.isActive())
    {
        buildDeck = deck;
        pathDeck.setNumber(deck);
    }
    else if (deck != buildDeck)
    {
        // The entries of one deck are consecutive: a deck that comes back replaces what it held.
        definedPath[buildDeck] = pathDeck;
        buildDeck = deck;
        pathDeck.setNumber(deck);
        pathDeck.reset(true);
        pathDeck.clear();
    }
    pathDeck.addPosition(num, val, ignore, deck);
}

// Builds the text the checksum runs over. Path 7 with a single deck 1 holding the values 6 and 7,
// neither ignored, gives ".7;1:6; 6,0,1; 7,0,1."
std::string Parking::pathText()
{
    // The last deck has no successor to push it into definedPath, so it is stored here. Calling
    // this again stores the same deck under the same key and does no harm.
    definedPath[buildDeck] = pathDeck;
    std::string text = "." + std::to_string(pathId);
    for (auto& [number, deck] : definedPath)
    {
        // The deck text includes the cursor, so it must stand at the first position for equal
        // paths to give equal checksums.
        deck.reset(true);
        text += ";" + deck.text();
    }
    return text + ".";
}

int32_t Parking::pathCrc()
{
    const std::string text = pathText();
    // The register is not inverted at the end.
    return asSigned(Crc32(text.data(), text.size(), 0xFFFFFFFFu));
}

// Needs pathCrc or pathText to have run first, because they store the last deck; without that a
// path of one deck counts as empty and yields noPath. The checksum is not compared here, only kept
// for listPath and logged.
ParkPosition Parking::acceptPath(int32_t crc, DiagBuffer& diagBuffer)
{
    if (!pathOpen)
        return ParkPosition::noPath();
    // Closed even if the path proves empty, so further entries are ignored until the next newPath.
    pathOpen = false;
    if (definedPath.empty())
        return ParkPosition::noPath();
    activePath = definedPath;
    const ParkPosition first = loadDecks();
    acceptedCrc = crc;
    parkDeck.logPath(diagBuffer, pathId, crc);
    repeatDeck.logPath(diagBuffer, pathId, crc);
    return first;
}

void Parking::deletePath()
{
    pathId = 0;
    parkDeck.clear();
    parkDeck.reset(true);
    repeatDeck.clear();
    repeatDeck.reset(true);
    activePath.clear();
    pathOpen = false;
}

void Parking::listPath(ListSignal& listSignal) const
{
    listSignal.addLine("PATH:NEW " + std::to_string(pathId) + "\n");
    for (const auto& [number, deck] : activePath)
        deck.listPathAdd(listSignal);
    // The stored word is signed, so a checksum of 4294967295 is held as -1 and has to be cast back
    // for the listing.
    listSignal.addLine("PATH:CRC " + std::to_string(static_cast<uint32_t>(acceptedCrc)) + "\n");
}

void Parking::listParkDeck(ListSignal& listSignal) const { parkDeck.list(listSignal, "ParkDeck (number "); }

void Parking::listRepeatDeck(ListSignal& listSignal) const { repeatDeck.list(listSignal, "RepeatDeck (number "); }

// Marks lines of parkDeck with 1 and those of repeatDeck with 2. In a path of one deck both
// working decks bear the same number after loading, so that deck is reported twice; a path deck
// that is neither of the two is left out.
void Parking::reportActual(ParsedCommand& command) const
{
    if (activePath.empty())
    {
        command.setStr("", 0, 0);
        return;
    }
    uint32_t line = 0;
    for (const auto& [number, deck] : activePath)
    {
        if (number == parkDeck.getNumber())
            parkDeck.reportLine(command, line, 1);
        if (number == repeatDeck.getNumber())
            repeatDeck.reportLine(command, line, 2);
    }
}

double Parking::calendarMillis()
{
    uint32_t millis = 0;
    const int64_t seconds = OSUtil::GetTime(&millis);
    // 12 seconds and 345 milliseconds give 12345.0.
    return static_cast<double>(seconds) * 1000.0 + millis;
}

double Parking::runTime() const { return calendarMillis() - runStartTime; }

// Restarts the count and the time base only; marks already set in the decks stay until the decks
// are loaded or reset.
void Parking::runStart()
{
    parkCount = 0;
    runStartTime = calendarMillis();
}

void Parking::incrementParkCount(const char* source)
{
    ++parkCount;
    TRACE_STREAM(parkingScope, 1, "Parking: increment parkCount=" << parkCount << " src=" << source);
}

ParkPosition Parking::loadDecks()
{
    if (activePath.empty())
        return ParkPosition::none();
    for (auto& [number, deck] : activePath)
    {
        deck.reset(true);
        deck.setPositionLimit(positionLimit);
    }
    // The working decks are copies, so the steps mark positions in them and leave activePath as
    // the source for the next load. Decks after the second are not loaded.
    parkDeck = activePath.begin()->second;
    parkDeck.reset(true);
    if (activePath.size() > 1)
    {
        repeatDeck = std::next(activePath.begin())->second;
        repeatDeck.reset(true);
    }
    else
    {
        // With one deck in the path, both roles start from the same deck, and startRepetition can
        // swap them as usual.
        repeatDeck = parkDeck;
    }
    parkSelective = false;
    ParkPosition first = ParkPosition::none();
    parkDeck.currentValue(first);
    return first;
}

void Parking::setPositionLimit(int32_t limit)
{
    // Kept even without a path, since loadDecks applies it to the decks of the next one.
    positionLimit = limit;
    if (activePath.empty())
        return;
    for (auto& [number, deck] : activePath)
        deck.setPositionLimit(limit);
    // The working decks are separate copies and would otherwise keep the old limit until the next
    // load.
    parkDeck.setPositionLimit(limit);
    repeatDeck.setPositionLimit(limit);
}

void Parking::currentPosition(int32_t& code, ParkPosition& out) const
{
    if (activePath.empty())
    {
        code = 680;
        out = ParkPosition::noPath();
        return;
    }
    code = 0;
    parkDeck.currentValue(out);
}

bool Parking::bothCurrent(ParkPosition& parkOut, ParkPosition& repeatOut) const
{
    if (activePath.empty())
        return false;
    parkDeck.currentValue(parkOut);
    repeatDeck.currentValue(repeatOut);
    return true;
}

// Searches definedPath, not activePath, so it does not depend on a path being active.
bool Parking::firstFlaggedPosition(ParkPosition& out) const
{
    for (const auto& [number, deck] : definedPath)
    {
        if (deck.firstFlagged(out))
            return true;
    }
    return false;
}

int32_t Parking::positionCount(int32_t deck) const
{
    const auto found = activePath.find(deck);
    return found == activePath.end() ? 0 : static_cast<int32_t>(found->second.size());
}

// With two decks this turns false after one startRepetition and true again after the next; without
// a path it is true.
bool Parking::isParkDeckFirst() const
{
    return activePath.empty() || parkDeck.getNumber() == activePath.begin()->first;
}

// An active deck goes back to its first position. An inactive one begins a selective sequence,
// which takes a count and moves on at once.
ParkPosition Parking::startParking()
{
    if (parkDeck.isActive())
    {
        // Back to the first position, without a count.
        current = parkDeck.first(0, 0.0);
    }
    else
    {
        parkSelective = true;
        incrementParkCount("startParking");
        current = parkDeck.next(parkSelective, parkCount, runTime());
    }
    if (parkDeck.isAtLastOrLimit() && parkSelective)
        parkDeck.setExhausted(true);
    // In setStep the first number is 1 for parking and 2 for repetition. The second is 1 for a
    // start, 2 for a step within the deck and 3 for its end.
    current.setStep(1, parkDeck.isFinished() ? 3 : 1, parkDeck.getNumber());
    TRACE_STREAM(parkingScope, 1,
                 "Parking: startParking ParkSelective=" << parkSelective << " unTouched=" << !parkDeck.isActive());
    return current;
}

ParkPosition Parking::nextParking(bool countChange)
{
    // A single position leaves nowhere to advance, so the step always reports the end. It takes a
    // real count only while repeatDeck is untouched; afterwards the zeros stand for no count.
    if (parkDeck.isSingle())
    {
        TRACE_STREAM(parkingScope, 1, "Parking: nextParking");
        if (repeatDeck.isUntouched())
        {
            if (countChange)
                incrementParkCount("nextParking");
            current = parkDeck.first(parkCount, runTime());
        }
        else
        {
            current = parkDeck.first(0, 0.0);
        }
        current.setStep(1, 3, parkDeck.getNumber());
        return current;
    }
    if (!parkDeck.isActive())
        parkSelective = false;
    int32_t code = 3;
    if (parkSelective || !parkDeck.isFinished())
    {
        // Without a count change the step still passes parkCount on, so a count of 4 is given to
        // the next position as 4 again.
        if (countChange)
            incrementParkCount("nextParking");
        current = parkDeck.next(parkSelective, parkCount, runTime());
        code = parkDeck.isFinished() ? 3 : 2;
    }
    current.setStep(1, code, parkDeck.getNumber());
    TRACE_STREAM(parkingScope, 1, "Parking: nextParking ParkCount=" << parkCount << " ActPos=" << current.val);
    return current;
}

// Ends parking in one of three ways: a selective sequence activates its current position without a
// new count, an active deck makes one more plain step, and an untouched deck takes its first
// position with code 4, start and end in one.
ParkPosition Parking::doneParking()
{
    int32_t code = 3;
    if (parkSelective)
    {
        current = parkDeck.activateCurrent();
    }
    else if (parkDeck.isActive())
    {
        incrementParkCount("doneParking");
        current = parkDeck.next(false, parkCount, runTime());
    }
    else
    {
        incrementParkCount("doneParking");
        current = parkDeck.first(parkCount, runTime());
        code = 4;
    }
    current.setStep(1, code, parkDeck.getNumber());
    TRACE_STREAM(parkingScope, 1, "Parking: doneParking ParkCount=" << parkCount);
    return current;
}

// Turns the deck just filled into the one to repeat and frees the other for parking. With parkDeck
// 0 and repeatDeck 1, the call leaves repeatDeck 0 and parkDeck 1. The test on current.val must
// come before doneRepetitions, which overwrites current.
ParkPosition Parking::startRepetition()
{
    // A selective sequence that handed out valve position 2 leaves its snip there.
    if (parkSelective && current.val == 2)
        parkDeck.markCurrent(parkCount, runTime());
    if (parkSelective)
        doneRepetitions();
    // Must be read before parkDeck is overwritten below, because startRepeat uses this position's
    // number to find where repetition begins.
    parkDeck.currentValue(current);
    const ParkDeck formerRepeat = repeatDeck;
    repeatDeck = parkDeck;
    // nextParking reads this mark to see that repetition has begun, and then gives a single
    // position no count.
    repeatDeck.setUntouched(false);
    parkDeck = formerRepeat;
    parkDeck.reset(true);
    if (!repeatDeck.isActive())
        incrementParkCount("startRepetition");
    repeatDeck.startRepeat(current, parkCount, runTime());
    current.setStep(2, 1, repeatDeck.getNumber());
    TRACE_STREAM(parkingScope, 1,
                 "Parking: startRepetition ParkCount=" << parkCount << " unTouched=" << !parkDeck.isActive()
                                                       << " ActPos=" << current.val << " repUnTouched "
                                                       << !repeatDeck.isActive());
    return current;
}

ParkPosition Parking::nextRepetition()
{
    if (!repeatDeck.isActive())
        incrementParkCount("nextRepetition");
    current = repeatDeck.repeatNext(parkCount, runTime());
    const int32_t code = repeatDeck.isAtBoundary(parkSelective) ? 3 : 2;
    current.setStep(2, code, repeatDeck.getNumber());
    TRACE_STREAM(parkingScope, 1,
                 "Parking: nextRepetition ParkCount=" << parkCount << " ActPosition=" << current.val << " bnd=" << code
                                                      << " repUnTouched " << !repeatDeck.isActive());
    return current;
}

ParkPosition Parking::frontRepetition()
{
    // Read before startRepetition, which ends the fresh state. The code is then 1 for a start, 4
    // for a start already at a boundary, 3 for a boundary and 2 otherwise.
    const bool fresh = repeatDeck.isFresh();
    if (fresh)
        startRepetition();
    current = repeatDeck.repeatFront(parkCount, runTime());
    const bool boundary = repeatDeck.isAtBoundary(false);
    current.setStep(2, boundary ? (fresh ? 4 : 3) : (fresh ? 1 : 2), repeatDeck.getNumber());
    TRACE_STREAM(parkingScope, 1, "Parking: frontRepetition ParkCount=" << parkCount << " ActPosition=" << current.val);
    return current;
}

ParkPosition Parking::backRepetition(bool noPositionChange)
{
    const bool fresh = repeatDeck.isFresh();
    if (fresh)
        startRepetition();
    // In a selective sequence the boundary is looked for one position ahead, so going back reports
    // it at the second position already.
    current = repeatDeck.repeatBack(parkCount, runTime(), parkSelective, noPositionChange);
    const bool boundary = repeatDeck.isAtBoundary(parkSelective);
    current.setStep(2, boundary ? (fresh ? 4 : 3) : (fresh ? 1 : 2), repeatDeck.getNumber());
    TRACE_STREAM(parkingScope, 1,
                 "Parking: backRepetition ParkCount=" << parkCount << " ActPosition=" << current.val
                                                      << " ncp=" << noPositionChange);
    return current;
}

ParkPosition Parking::doneRepetitions()
{
    current = repeatDeck.reset(false);
    current.setStep(2, 3, repeatDeck.getNumber());
    TRACE_STREAM(parkingScope, 1, "Parking: doneRepetitions ParkCount=" << parkCount << " ActPosition=" << current.val);
    return current;
}

// Marks the position under the cursor as parked with a new count; current is not updated.
void Parking::preParking()
{
    incrementParkCount("preParking");
    parkDeck.markCurrent(parkCount, runTime());
}

// Takes back the count the lost snip used, then clears the mark of the position that has both this
// value and this count. The info number is only traced.
void Parking::lostParking(int32_t info, int32_t val, int32_t count)
{
    TRACE_STREAM(parkingScope, 1, "Parking::lostParking: " << info << " " << val << " " << count);
    --parkCount;
    parkDeck.lostParkedSnip(val, count);
}
