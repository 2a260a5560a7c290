#include "CluesInfo.h"

#include "ReStoCalculate.h"

CluesInfo::CluesInfo(const std::string& name, int32_t sourceId) : name(name), sourceId(sourceId) {}

CluesInfo::~CluesInfo() = default;

void CluesInfo::Update(Mode mode, int16_t segment, uint32_t lastNumber, uint32_t firstNumber)
{
    switch (mode)
    {
    case WRITTEN:
        newest = lastNumber;
        if (oldest == 0)
        {
            oldest = firstNumber;
            oldestSegment = segment;
        }
        newestSegment = segment;
        return;
    case OLDEST_MOVED:
        oldest = firstNumber;
        oldestSegment = segment;
        return;
    case NO_DATA:
        oldest = 0;
        newest = 0;
        oldestSegment = -1;
        newestSegment = -1;
        return;
    }
}

bool CluesInfo::GetClues(int16_t& newestSegmentOut, int16_t& oldestSegmentOut, uint32_t& newestOut,
                         uint32_t& oldestOut) const
{
    if (!GetConsecRange(newestOut, oldestOut))
        return false;
    newestSegmentOut = newestSegment;
    oldestSegmentOut = oldestSegment;
    return true;
}

bool CluesInfo::GetConsecRange(uint32_t& newestOut, uint32_t& oldestOut) const
{
    if (oldest == 0 || newest == 0)
        return false;
    newestOut = newest;
    oldestOut = oldest;
    return true;
}

bool CluesInfo::ContainsConsec(uint32_t number) const
{
    return oldest != 0 && newest != 0 && ReStoDef::ConsecInRange(oldest, newest, number);
}
