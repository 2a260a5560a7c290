/*
 * Keeps one position's path entry and run state, and rebuilds its listing text whenever a mark or
 * a clear changes that state.
 */
#include "ParkPosition.h"

#include <locale>
#include <sstream>

ParkPosition::ParkPosition(int32_t num, int32_t val, bool ignore) : num(num), val(val), ignore(ignore)
{
    clearState(0, true);
}

void ParkPosition::clearState(int32_t deckNumber, bool clearCount)
{
    snipRepeat = 0;
    bnd = 0;
    parked = 0;
    deck = deckNumber;
    if (clearCount)
        countSinceRun = 0;
    rebuildText(0.0);
}

void ParkPosition::setStep(int32_t kind, int32_t boundary, int32_t deckNumber)
{
    snipRepeat = kind;
    // Kind 2 drops the parked mark, but the text is not rebuilt here.
    if (kind == 2)
        parked = 0;
    bnd = boundary;
    deck = deckNumber;
}

void ParkPosition::markParked(int32_t count, double time)
{
    countSinceRun = count;
    setParkTime(time);
}

void ParkPosition::setParkTime(double time)
{
    // Count 0 means nothing was parked, whatever the time.
    parked = countSinceRun != 0 ? 1 : 0;
    rebuildText(time);
}

void ParkPosition::markRepeated(double time)
{
    parked = 2;
    rebuildText(time);
}

std::string ParkPosition::pathText() const
{
    return std::to_string(val) + "," + (ignore ? "1" : "0") + "," + std::to_string(deck);
}

// Val 3, parked 1, count 7 and time 1234567.0 give "3:1:7:1.23457e+06".
void ParkPosition::rebuildText(double time)
{
    // Six significant digits, whatever locale the program runs in.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << val << ':' << parked << ':' << countSinceRun << ':' << time;
    text = stream.str();
}
