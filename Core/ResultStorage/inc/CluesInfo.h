#pragma once

#include <cstdint>
#include <string>

// What the segment operator keeps of one registered result source: the oldest and newest consecutive
// numbers still stored and the segments that hold them (0 and -1 while the source has no data). Used
// only on the thread of the result data process.
class CluesInfo
{
public:
    enum Mode
    {
        // The oldest data of the source moved on to a newer segment.
        OLDEST_MOVED = 0,
        // A data collection of the source was written.
        WRITTEN = 1,
        // No data of the source is left.
        NO_DATA = 2,
    };

    CluesInfo(const std::string& name, int32_t sourceId);
    virtual ~CluesInfo();

    void Update(Mode mode, int16_t segment, uint32_t lastNumber, uint32_t firstNumber);
    // False, the outputs untouched, while either number is 0.
    bool GetClues(int16_t& newestSegment, int16_t& oldestSegment, uint32_t& newest, uint32_t& oldest) const;
    bool GetConsecRange(uint32_t& newest, uint32_t& oldest) const;
    // The number lies between the oldest and the newest stored one (false without data).
    bool ContainsConsec(uint32_t number) const;

    const std::string& GetName() const { return name; }
    int32_t GetSourceId() const { return sourceId; }
    int16_t GetOldestSegment() const { return oldestSegment; }
    int16_t GetNewestSegment() const { return newestSegment; }
    uint32_t GetOldest() const { return oldest; }
    uint32_t GetNewest() const { return newest; }

private:
    std::string name;
    int32_t sourceId;
    uint32_t oldest = 0;
    uint32_t newest = 0;
    int16_t oldestSegment = -1;
    int16_t newestSegment = -1;
};
