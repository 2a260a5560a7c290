#pragma once

#include <cstdint>
#include <string>

class TimePatternSig;

// One complete set of the trigger-mode parameters (mode, time slice, volume slice, number of fractions,
// combination of external triggers) with what the parameter's time table says about the next change of
// each. A plain value, copied whole; used on the thread of the fraction-collection process that holds it.
class TriggerModeComplete
{
public:
    // The time of a time-table entry that has none, and of a change that is not planned.
    static constexpr double NO_TIME = -1.0;

    TriggerModeComplete() = default;

    // A new copy owned by the caller.
    TriggerModeComplete* clone() const;
    bool operator==(const TriggerModeComplete& other) const = default;

    // The mode in force: 0 while a needle calibration runs.
    int32_t getTriggerMode() const;
    void clearTriggerMode() { mode = 0; }
    // The earliest of the five change times that is planned; NO_TIME when none is.
    double getEarliestChangeTime() const;
    double getAfterNextTime() const { return afterNextTime; }

    // Each takes its argument of the time-table signal (the value in force, the next entry's value and
    // time, the time of the entry after it) and answers whether a field changed.
    bool updateMode(TimePatternSig& pattern);
    bool updateTimeSlice(TimePatternSig& pattern);
    bool updateVolumeSlice(TimePatternSig& pattern);
    bool updateNumberOfFractions(TimePatternSig& pattern);
    bool updateCombination(TimePatternSig& pattern);

    std::string toString() const;

    bool inRun = false;
    bool calibration = false;
    int32_t mode = 0;
    int32_t nextMode = 0;
    double modeChangeTime = NO_TIME;
    double afterNextTime = NO_TIME;
    double timeSlice = 6.0;
    double nextTimeSlice = 6.0;
    double timeSliceChangeTime = NO_TIME;
    int32_t numberOfFractions = 1;
    int32_t nextNumberOfFractions = 1;
    double numberOfFractionsChangeTime = NO_TIME;
    double volumeSlice = 100.0;
    double nextVolumeSlice = 100.0;
    double volumeSliceChangeTime = NO_TIME;
    int32_t combination = 0;
    int32_t nextCombination = 0;
    double combinationChangeTime = NO_TIME;

private:
    // The integer or double parameter at index into (value, next value, change time); keepValue: a value
    // that leaves the field as it was (the combination's -1), or none.
    template <typename T>
    bool update(TimePatternSig& pattern, uint32_t index, T& value, T& next, double& changeTime,
                const T* keepValue = nullptr);
};
