/*
 * Follows the time tables of five trigger parameters. Each update method hands its argument index
 * and its own fields to one template, update(), which takes the values of the first and second
 * entry and the times of the second and third. The answer tells the caller whether the set differs
 * from before. The third entry's time goes into one field shared by the five, so it holds what the
 * last update read.
 */
#include "TriggerModeComplete.h"

#include "TimePatternSig.h"
#include "Trace.h"

#include <iomanip>
#include <sstream>

namespace
{
TraceScope triggerModeScope("TriggerModeComplete");

constexpr uint32_t ARGUMENT_MODE = 0;
constexpr uint32_t ARGUMENT_TIME_SLICE = 1;
constexpr uint32_t ARGUMENT_VOLUME_SLICE = 2;
constexpr uint32_t ARGUMENT_NUMBER_OF_FRACTIONS = 3;
constexpr uint32_t ARGUMENT_COMBINATION = 4;
constexpr int32_t COMBINATION_UNCHANGED = -1;

// The overload is picked by the type of the field, which lets update() serve integer and
// floating-point arguments alike.
void read(TotabSignal& instruction, uint32_t index, int32_t& value)
{
    value = instruction.getInt(index, 0);
}

void read(TotabSignal& instruction, uint32_t index, double& value)
{
    value = instruction.getFloat(index, 0);
}

// The time table of the mode: the entry in force, the next two and the home entry.
std::string modeTable(const TimePatternSig& pattern)
{
    std::ostringstream text;
    text << "TMOD" << "     Val   Time\n" << std::setprecision(3);
    const std::pair<const char*, const TimePatternSig::Tuple*> rows[] = {
        {"Prev     ", &pattern.first()}, {"Next     ", &pattern.second()},
        {"NextNext ", &pattern.third()}, {"HOME     ", &pattern.last()}};
    for (const auto& [label, tuple] : rows)
        text << label << tuple->instruction->getInt(ARGUMENT_MODE, 0) << "  " << TimePatternSig::seconds(*tuple) << "\n";
    return text.str();
}
}  // namespace

TriggerModeComplete* TriggerModeComplete::clone() const
{
    return new TriggerModeComplete(*this);
}

int32_t TriggerModeComplete::getTriggerMode() const
{
    // Calibration hides the mode without overwriting it: a mode of 7 reads as 0 while the flag is
    // set and as 7 again afterwards.
    return calibration ? 0 : mode;
}

double TriggerModeComplete::getEarliestChangeTime() const
{
    // NO_TIME has to be skipped, as its -1 would otherwise win against real times: 12.5, -1 and
    // 3.0 give 3.0. A time of 0.0 does count.
    double earliest = NO_TIME;
    for (double time : {modeChangeTime, timeSliceChangeTime, numberOfFractionsChangeTime, volumeSliceChangeTime,
                        combinationChangeTime})
        if (time != NO_TIME && (earliest == NO_TIME || time < earliest))
            earliest = time;
    return earliest;
}

template <typename T>
bool TriggerModeComplete::update(TimePatternSig& pattern, uint32_t index, T& value, T& next, double& changeTime,
                                 const T* keepValue)
{
    // The value, next and changeTime arguments refer to fields of this object, so the copy must be
    // made before the first write. Comparing whole objects also catches a new time with unchanged
    // values.
    const TriggerModeComplete before = *this;
    T given{};
    read(pattern, index, given);
    if (keepValue == nullptr || given != *keepValue)
        value = given;
    read(*pattern.second().instruction, index, given);
    if (keepValue == nullptr || given != *keepValue)
        next = given;
    // Both times are written even when keepValue held the values back.
    changeTime = pattern.secondSeconds();
    afterNextTime = pattern.thirdSeconds();
    return !(before == *this);
}

bool TriggerModeComplete::updateMode(TimePatternSig& pattern)
{
    TRACE_STREAM(triggerModeScope, 1, modeTable(pattern));
    return update(pattern, ARGUMENT_MODE, mode, nextMode, modeChangeTime);
}

bool TriggerModeComplete::updateTimeSlice(TimePatternSig& pattern)
{
    return update(pattern, ARGUMENT_TIME_SLICE, timeSlice, nextTimeSlice, timeSliceChangeTime);
}

bool TriggerModeComplete::updateVolumeSlice(TimePatternSig& pattern)
{
    return update(pattern, ARGUMENT_VOLUME_SLICE, volumeSlice, nextVolumeSlice, volumeSliceChangeTime);
}

bool TriggerModeComplete::updateNumberOfFractions(TimePatternSig& pattern)
{
    return update(pattern, ARGUMENT_NUMBER_OF_FRACTIONS, numberOfFractions, nextNumberOfFractions,
                  numberOfFractionsChangeTime);
}

bool TriggerModeComplete::updateCombination(TimePatternSig& pattern)
{
    static constexpr int32_t unchanged = COMBINATION_UNCHANGED;
    return update(pattern, ARGUMENT_COMBINATION, combination, nextCombination, combinationChangeTime, &unchanged);
}

std::string TriggerModeComplete::toString() const
{
    return "    TriggerMode: " + std::to_string(mode);
}
