/*
 * Checks the trigger-mode set against time tables built in memory, and the setters and text of the
 * collector settings. Table() turns plain entries into a pattern by way of Instruction(), and
 * UpdateAll() runs the five updates on it as one step. The tests then compare single fields or
 * whole sets.
 */
#include "FractionCollectorSettings.h"
#include "ParElemKinds.h"
#include "TimePatternSig.h"
#include "TriggerModeComplete.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The fields stand in the order of the instruction's arguments, 0 to 4, so a braced entry such as
// {2, 3.5f, 50.0f, 4, 1} reads like the instruction itself.
struct Entry
{
    int32_t mode;
    float timeSlice;
    float volumeSlice;
    int32_t numberOfFractions;
    int32_t combination;
};

// One instruction of FRACCOL:TRIGGER:MODE with its five arguments.
TotabSignal* Instruction(const Entry& entry)
{
    auto* instruction = new TotabSignal(1);
    auto head = std::make_unique<ParElemInt>(entry.mode, ParElem::DIR_INOUT, false, 1, false);
    // Points at the tail of the chain without owning it: the head is held by the unique_ptr, and
    // each further element is handed to the one before it.
    ParElem* last = head.get();
    auto append = [&](ParElem* element) {
        last->setNext(std::unique_ptr<ParElem>(element));
        last = element;
    };
    // The order of these calls fixes the argument index: time slice 1, volume slice 2, number of
    // fractions 3, combination 4. The head is argument 0, the mode.
    append(new ParElemFixed(entry.timeSlice, ParElem::DIR_INOUT, false, 1, false, 3));
    append(new ParElemFixed(entry.volumeSlice, ParElem::DIR_INOUT, false, 1, false, 3));
    append(new ParElemInt(entry.numberOfFractions, ParElem::DIR_INOUT, false, 1, false));
    append(new ParElemInt(entry.combination, ParElem::DIR_INOUT, false, 1, false));
    instruction->setArgList(std::move(head));
    return instruction;
}

// A time table of (time in hundredths, entry) tuples; TimePatternSig::INFINITE for the home entry.
std::unique_ptr<TimePatternSig> Table(const std::vector<std::pair<uint32_t, Entry>>& entries)
{
    auto pattern = std::make_unique<TimePatternSig>(static_cast<int32_t>(entries.size()));
    for (const auto& [time, entry] : entries)
        pattern->add(time, Instruction(entry));
    return pattern;
}

bool UpdateAll(TriggerModeComplete& set, TimePatternSig& pattern)
{
    bool changed = set.updateMode(pattern);
    // The update stands to the left of the ||, so it runs even when an earlier one has reported a
    // change. With the operands swapped, the first change would skip the remaining updates.
    changed = set.updateTimeSlice(pattern) || changed;
    changed = set.updateVolumeSlice(pattern) || changed;
    changed = set.updateNumberOfFractions(pattern) || changed;
    return set.updateCombination(pattern) || changed;
}

TEST(TriggerModeCompleteTest, AHomeOnlyTableWithTheDefaultsChangesOnlyTheTimes)
{
    TriggerModeComplete updated;
    // The entry repeats the default values of the set, so a difference could come from the times
    // alone.
    auto table = Table({{TimePatternSig::INFINITE, {0, 6.0f, 100.0f, 1, 0}}});
    // Every change time and the time after the next one read -1 from the home entry: nothing changed.
    EXPECT_FALSE(UpdateAll(updated, *table));
    EXPECT_TRUE(TriggerModeComplete() == updated);

    TriggerModeComplete timed;
    // The single entry also answers for the second and third, so the change times and the time
    // after the next one all become 200 hundredths, that is 2.0 seconds.
    auto atTwo = Table({{200, {0, 6.0f, 100.0f, 1, 0}}});
    EXPECT_TRUE(UpdateAll(timed, *atTwo));
    TriggerModeComplete expected;
    expected.modeChangeTime = expected.timeSliceChangeTime = expected.volumeSliceChangeTime = 2.0;
    expected.numberOfFractionsChangeTime = expected.combinationChangeTime = expected.afterNextTime = 2.0;
    EXPECT_TRUE(expected == timed);
    EXPECT_FALSE(UpdateAll(timed, *atTwo)) << "the same table again changes nothing";
}

TEST(TriggerModeCompleteTest, EachUpdateTakesTheEntryInForceTheNextAndTheTimeAfterIt)
{
    TriggerModeComplete set;
    // The entry at 100 is in force, the one at 250 gives the next values and the change time 2.5,
    // and the one at 400 gives just the time 4.0. The home entry, being fourth, is not reached.
    auto table = Table({{100, {2, 3.5f, 50.0f, 4, 1}},
                        {250, {3, 7.25f, 80.0f, 6, 2}},
                        {400, {4, 1.0f, 10.0f, 2, 0}},
                        {TimePatternSig::INFINITE, {0, 6.0f, 100.0f, 1, 0}}});
    EXPECT_TRUE(UpdateAll(set, *table));
    EXPECT_EQ(2, set.mode);
    EXPECT_EQ(3, set.nextMode);
    EXPECT_DOUBLE_EQ(2.5, set.modeChangeTime);
    EXPECT_DOUBLE_EQ(4.0, set.afterNextTime);
    EXPECT_DOUBLE_EQ(3.5, set.timeSlice);
    EXPECT_DOUBLE_EQ(7.25, set.nextTimeSlice);
    EXPECT_DOUBLE_EQ(50.0, set.volumeSlice);
    EXPECT_DOUBLE_EQ(80.0, set.nextVolumeSlice);
    EXPECT_EQ(4, set.numberOfFractions);
    EXPECT_EQ(6, set.nextNumberOfFractions);
    EXPECT_EQ(1, set.combination);
    EXPECT_EQ(2, set.nextCombination);
    EXPECT_DOUBLE_EQ(2.5, set.combinationChangeTime);
}

TEST(TriggerModeCompleteTest, ACombinationOfMinusOneKeepsTheCombinationButNotTheOtherParameters)
{
    TriggerModeComplete set;
    // Both start values differ from the -1 in the table and from each other, so a value
    // overwritten or swapped would show.
    set.combination = 2;
    set.nextCombination = 1;
    auto table = Table({{100, {-1, 6.0f, 100.0f, 1, -1}}, {200, {5, 6.0f, 100.0f, 1, -1}}});
    EXPECT_TRUE(set.updateCombination(*table)) << "its change time is new";
    EXPECT_EQ(2, set.combination);
    EXPECT_EQ(1, set.nextCombination);
    EXPECT_TRUE(set.updateMode(*table));
    // The mode is updated without a keep value, so its -1 is stored like an ordinary number.
    EXPECT_EQ(-1, set.mode);
    EXPECT_EQ(5, set.nextMode);
}

TEST(TriggerModeCompleteTest, TheModeInForceTheEarliestChangeAndTheTextForm)
{
    TriggerModeComplete set;
    set.mode = 7;
    EXPECT_EQ(7, set.getTriggerMode());
    set.calibration = true;
    EXPECT_EQ(0, set.getTriggerMode());
    EXPECT_EQ(7, set.mode);
    EXPECT_EQ("    TriggerMode: 7", set.toString());
    set.clearTriggerMode();
    // Reads the field itself: calibration is still on, so getTriggerMode() would give 0 whether or
    // not the mode had been cleared.
    EXPECT_EQ(0, set.mode);

    struct Case
    {
        double times[5];
        double earliest;
    };
    // The first row mixes set and unset times, the second has none set, and the third shows that
    // 0.0 is a time and not a sign for none.
    const Case cases[] = {
        {{12.5, -1.0, 3.0, -1.0, -1.0}, 3.0},
        {{-1.0, -1.0, -1.0, -1.0, -1.0}, -1.0},
        {{-1.0, -1.0, -1.0, -1.0, 0.0}, 0.0},
    };
    for (const Case& each : cases)
    {
        TriggerModeComplete times;
        times.modeChangeTime = each.times[0];
        times.timeSliceChangeTime = each.times[1];
        times.numberOfFractionsChangeTime = each.times[2];
        times.volumeSliceChangeTime = each.times[3];
        times.combinationChangeTime = each.times[4];
        EXPECT_DOUBLE_EQ(each.earliest, times.getEarliestChangeTime());
    }
    // The clone is a new object that the caller has to delete, hence the unique_ptr. The set still
    // has its calibration flag on, so the comparison is not made between two default objects.
    std::unique_ptr<TriggerModeComplete> copy(set.clone());
    EXPECT_TRUE(*copy == set);
}

TEST(FractionCollectorSettingsTest, SettersTellAChangeAndTheTextShowsThreeDigits)
{
    FractionCollectorSettings settings;
    EXPECT_EQ("flow: 0ul/min; max_fill_mode: 0; max_fill: 0ul; overfill_mode: 0", settings.toString());
    EXPECT_TRUE(settings.setFlow(1234.5));
    // Storing the same value a second time must report no change.
    EXPECT_FALSE(settings.setFlow(1234.5));
    EXPECT_TRUE(settings.setMaxFillMode(2));
    EXPECT_FALSE(settings.setMaxFillMode(2));
    EXPECT_TRUE(settings.setMaxFill(0.25));
    EXPECT_FALSE(settings.setMaxFill(0.25));
    EXPECT_TRUE(settings.setOverfillMode(1));
    EXPECT_FALSE(settings.setOverfillMode(1));
    EXPECT_EQ("flow: 1.23e+03ul/min; max_fill_mode: 2; max_fill: 0.25ul; overfill_mode: 1", settings.toString());
}
}  // namespace
