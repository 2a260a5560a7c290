/*
 * Checks the signals as plain objects, without the request queue: their types, names and texts,
 * who owns a trigger, the volumes of a bed configuration and the numbering. Type numbers and texts
 * are written out as literals, so a changed enumerator or wording fails here. Signal ids come from
 * one sequence shared by the process, so the tests read them from the signals and never expect a
 * fixed number.
 */
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionCollectionHWActionBracketSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWPositionChanged.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionCollectionPurgeSig.h"
#include "FractionConfigFeedBack.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "FractionTrigger.h"
#include "FunctionProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// One table row per signal type keeps the types 1 to 13 in view together; a new type needs a row
// here and a higher count at the end.
TEST(FractionCollectionHWIFSigTest, EachKindCarriesItsTypeAndNameAndIsOfTheFamily)
{
    struct Case
    {
        // Held by base pointer, so the checks below go through the common interface and the signal
        // is deleted with its row.
        std::unique_ptr<FractionCollectionHWIFSig> signal;
        int32_t type;
        const char* name;
    };
    Case cases[] = {
        {std::make_unique<FractionBeginSig>(1.5, 1, 2, nullptr, 3.0), 1, "FRACTION_BEGIN_SIG"},
        {std::make_unique<FractionEndSig>(1, 0, 1, nullptr, 3.0), 2, "FRACTION_END_SIG"},
        {std::make_unique<FractionSetPositionSig>(1, 2, 3, 4, 5, 1, nullptr, 0, 0.0, 3.0), 3, "SET_POSITION_SIG"},
        {std::make_unique<FractionLockTraySig>(1, 1, 0, 0, nullptr, 3.0), 4, "LOCK_TRAY_SIG"},
        {std::make_unique<FractionCollectionHWActivitySig>(2, 3.0), 5, "SWITCH_ACTIVITY_SIG"},
        {std::make_unique<FractionCollectionHWActionBracketSig>(4), 6, "ACTION_BRACKET_SIG"},
        {std::make_unique<FractionBedConfigurationSig>(12), 7, "FC_CONFIGURATION_SIG"},
        {std::make_unique<FractionConfigFeedBack>(77), 8, "FC_CONFIGFEEDBACK_SIG"},
        {std::make_unique<FractionDelaySensorConfigSig>(12.5, 40.0, 0.8, 1), 9, "DELAYSENSOR_CONFIG_SIG"},
        {std::make_unique<FractionDataConfigSig>(200), 10, "FRACTIONDATA_CONFIG_SIG"},
        {std::make_unique<FractionCollectionHWReadySig>(1), 11, "HW_READY_SIG"},
        {std::make_unique<FractionCollectionHWPositionChanged>(1, 2, 3, 4, 5), 12, "HW_POSITION_CHANGED"},
        {std::make_unique<FractionCollectionPurgeSig>(1, 1), 13, "unkown signal type"},
    };
    // A set keeps a repeated id once, so two signals with the same id would leave fewer than 13
    // entries.
    std::set<int32_t> ids;
    for (const Case& each : cases)
    {
        // Adds the row's name to each failure message, since the checks in the loop are the same
        // lines for every row.
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.type, each.signal->getSigType());
        EXPECT_EQ(each.name, each.signal->typeName());
        EXPECT_TRUE(each.signal->isKindOf(FractionCollectionHWIFSig::classId()));
        EXPECT_EQ(0, each.signal->getReply());
        // Only the first line is compared, because some types append a line of their own. Without
        // a line break find gives npos, and substr then returns the whole text.
        EXPECT_EQ("id " + std::to_string(each.signal->getSigId()) + ", " + each.name,
                  each.signal->toString().substr(0, each.signal->toString().find('\n')));
        ids.insert(each.signal->getSigId());
    }
    EXPECT_EQ(13u, ids.size());
    // Belonging to the family must not make one signal pass for a sibling: a begin is no end.
    EXPECT_FALSE(cases[0].signal->isKindOf(FractionEndSig::classId()));
    // A signal whose constructor passes no run time reports -1.
    EXPECT_DOUBLE_EQ(-1.0, FractionDataConfigSig(200).getRunTime());
}

TEST(FractionCollectionHWIFSigTest, TheTextFormsOfLockAndSetPositionAndTheReplyTexts)
{
    FractionLockTraySig lock(1, 2, 3, 4, nullptr, 0.0);
    const std::string id = "id " + std::to_string(lock.getSigId()) + ", LOCK_TRAY_SIG";
    EXPECT_EQ(id + "\n    FractionLockTraySig: tray 2, rack 3, unit 4 --> lock 1 OK", lock.toString());
    // Reply 3 is FAILED; any reply other than REPLY_DONE turns the ending from OK to failed.
    lock.setReply(3);
    EXPECT_EQ(id + "\n    FractionLockTraySig: tray 2, rack 3, unit 4 --> lock 1 failed", lock.toString());

    FractionSetPositionSig position(1, 2, 1, 3, 7, 1, nullptr, 2, 12.3456, 0.0);
    // The offset is set on the member directly, and its sign must survive into the text as -250um.
    position.needleOffset = -250;
    EXPECT_EQ("id " + std::to_string(position.getSigId()) +
                  ", SET_POSITION_SIG\n    FractionSetPositionSig: tray 1, rack 2, unit 1, row 3, col 7, usedAs 1, "
                  "needle: 2, -250um, actVolume: 12.346ul",
              position.toString());

    // The two forms of replyText: named is the result for true, logged the result for false.
    struct Case
    {
        int32_t reply;
        const char* named;
        const char* logged;
    };
    // The forms differ only for reply 1, which is INTERRUPTED in one and RE 1 in the other.
    // Numbers without a name, negative ones included, appear as RE and the number in both.
    const Case cases[] = {{0, "DONE", "DONE"},     {1, "INTERRUPTED", "RE 1"}, {2, "ABORTED", "ABORTED"},
                          {3, "FAILED", "FAILED"}, {99, "RE 99", "RE 99"},     {-4, "RE -4", "RE -4"}};
    for (const Case& each : cases)
    {
        FractionCollectionHWReadySig report(1);
        report.setReply(each.reply);
        EXPECT_EQ(each.named, report.replyText(true)) << each.reply;
        EXPECT_EQ(each.logged, report.replyText(false)) << each.reply;
    }
}

TEST(FractionCollectionHWIFSigTest, ARequestOwnsItsTriggerUntilItIsTaken)
{
    // The raw pointer is kept only to compare addresses; the request owns the trigger from the
    // next line on.
    auto* trigger = new FractionTrigger(FractionTrigger::TRIG_TYPE_MAN_EOF, 1.0, 0.0, 0.0, 0, 0.0, false);
    FractionEndSig end(1, 0, 2, trigger, 4.5);
    EXPECT_EQ(trigger, end.getTrigger());
    EXPECT_DOUBLE_EQ(4.5, end.getRunTime());
    EXPECT_EQ(0, end.sendAlways);
    // takeTrigger moves ownership to the caller, so the unique_ptr must delete the trigger now.
    // The second call below gives null, which shows that the request has let go and won't delete
    // it again.
    std::unique_ptr<FractionTrigger> taken(end.takeTrigger());
    EXPECT_EQ(trigger, taken.get());
    EXPECT_EQ(nullptr, end.takeTrigger());
    // Deleting a request with its trigger deletes the trigger too (the sanitizer build sees a leak).
    delete new FractionBeginSig(0.0, 0, 1, new FractionTrigger(5, 1.0, 0.0, 0.0, 0, 0.0, false), 0.0);
}

TEST(FractionCollectionHWIFSigTest, TheFeedBackFormsAndTheBedConfigurationsVolumes)
{
    const FractionConfigFeedBack announce(42);
    EXPECT_EQ(0, announce.messageType);
    EXPECT_EQ(42, announce.pid);
    EXPECT_DOUBLE_EQ(0.0, announce.fillVolume);
    const FractionConfigFeedBack fill(1, 2, 3, 4, 5, 6, 7.5);
    // The fill form has no process to announce, which pid -1 marks.
    EXPECT_EQ(-1, fill.pid);
    EXPECT_EQ(6, fill.col);
    EXPECT_DOUBLE_EQ(7.5, fill.fillVolume);

    const FractionBedConfigurationSig empty(12);
    EXPECT_EQ(12, empty.requestId);
    EXPECT_TRUE(empty.volumes.empty());

    // The points are given as columns, then rows: {4, 2} makes 2 rows of 4 columns and so 8
    // volumes. With start index 1 the valid rows are 1 to 2 and the valid columns 1 to 4.
    ODF_PlateGrid grid;
    grid.grid_idx = 3;
    grid.grid_num_points = {4, 2};
    grid.idxaddress_start_idx = 1;
    FractionBedConfigurationSig bed(5, grid, "rack", 1, 2, 1);
    EXPECT_EQ(-1, bed.requestId);
    ASSERT_EQ(8u, bed.volumes.size());
    int32_t changeKind = 0, tray = 0, rack = 0, unit = 0;
    bed.getConfig(changeKind, tray, rack, unit);
    EXPECT_EQ(5, changeKind);
    EXPECT_EQ(1, tray);
    EXPECT_EQ(2, rack);
    // The unit read back is 3, the grid_idx set above, and not the 1 passed last to the
    // constructor.
    EXPECT_EQ(3, unit);
    // The test compares the index with indexOf instead of a number, so it leaves the order of the
    // volumes open.
    const int32_t index = bed.setVolumeAt(2, 3, 125.0);
    EXPECT_EQ(bed.indexOf(2, 3), index);
    ASSERT_GE(index, 0);
    EXPECT_DOUBLE_EQ(125.0, bed.volumes[static_cast<size_t>(index)]);
    EXPECT_DOUBLE_EQ(125.0, bed.volumeAt(2, 3));
    // Outside the grid: nothing read, nothing stored.
    for (const auto& [row, column] : std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {1, 5}, {0, 1}, {1, 0}})
    {
        EXPECT_EQ(-1, bed.indexOf(row, column)) << row << "," << column;
        EXPECT_DOUBLE_EQ(0.0, bed.volumeAt(row, column));
        EXPECT_EQ(-1, bed.setVolumeAt(row, column, 9.0));
    }
    // 125.0 must stand in one place only, so the store at row 2, column 3 touched no second entry.
    EXPECT_EQ(1u, static_cast<size_t>(std::count(bed.volumes.begin(), bed.volumes.end(), 125.0)));
}

TEST(FractionCollectionHWIFSigTest, SequenceNumbersMadeOnManyThreadsAreAllDifferent)
{
    constexpr int THREADS = 4;
    constexpr int EACH = 2000;
    // The outer vector has its full size before a thread starts, so it never reallocates and each
    // thread appends to its own inner vector without a lock.
    std::vector<std::vector<int32_t>> numbers(THREADS);
    std::vector<std::unique_ptr<FunctionProcess>> makers;
    for (int thread = 0; thread < THREADS; ++thread)
        makers.push_back(std::make_unique<FunctionProcess>("SigIdMaker", [&numbers, thread] {
            for (int count = 0; count < EACH; ++count)
                numbers[static_cast<size_t>(thread)].push_back(FractionCollectionHWReadySig(1).getSigId());
        }));
    // The lists are read without a lock below, so every maker has to finish first.
    for (const auto& maker : makers)
        EXPECT_TRUE(WaitUntil([&] { return maker->Finished(); }));
    std::set<int32_t> all;
    for (const auto& list : numbers)
        all.insert(list.begin(), list.end());
    // 4 threads with 2000 signals each must give 8000 different ids; one number handed out twice
    // makes the set smaller.
    EXPECT_EQ(static_cast<size_t>(THREADS * EACH), all.size());
}
}  // namespace
