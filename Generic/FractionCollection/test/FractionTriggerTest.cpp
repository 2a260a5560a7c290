/*
 * Exercises fraction triggers alone, queued in a FractionTriggerMap and carried by a signal.
 * Triggers draw their numbers from one shared counter, so tests that expect fixed numbers preset
 * it first. Ownership travels as raw pointers: a push hands the trigger to the map, a pop hands it
 * to the caller, and the tests wrap it in a unique_ptr or delete it.
 */
#include "DiagTestReceiver.h"
#include "FractionTrigger.h"
#include "FractionTriggerMap.h"
#include "FractionTriggerSignal.h"
#include "DiagBuffer.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "SyncSignal.h"
#include "TraceForced.h"
#include "TraceTestSupport.h"
#include "TriggerModeComplete.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr double NOT_SET = FractionTrigger::NOT_SET;

// dueVol defaults to 0.0 rather than NOT_SET, and the third quantity is fixed at 0.0, which is why
// the list texts further down end in two columns of 0.000.
std::unique_ptr<FractionTrigger> Trigger(int32_t type, double dueTime, double dueVol = 0.0, bool reset = false)
{
    return std::make_unique<FractionTrigger>(type, dueTime, dueVol, 0.0, 0, 0.0, reset);
}

// The types of the triggers popped one by one until the map is empty.
std::vector<int32_t> Drain(FractionTriggerMap& map)
{
    std::vector<int32_t> types;
    // The unique_ptr owns the popped trigger for one pass and then deletes it; the null from an
    // empty map ends the loop.
    while (std::unique_ptr<FractionTrigger> trigger{map.popTrigger()})
        types.push_back(trigger->getTrigType());
    return types;
}

std::vector<std::string>& ForcedLines()
{
    // The receiver is a plain function without a context argument, so its lines need static
    // storage. They outlive a test and must be cleared before an exact comparison.
    static std::vector<std::string> lines;
    return lines;
}

void CollectForced(const char*, int, const std::string& text)
{
    ForcedLines().push_back(text);
}

TEST(FractionTriggerTest, TheDueValueAndTheTextTakeTheFirstQuantitySet)
{
    FractionTrigger::presetCounter(17);
    const auto byVolume = Trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, NOT_SET, 5.0);
    // The due time is not set and prints as -1.000, so the volume of 5.0 becomes the due value and
    // leads the text, ahead of the third quantity's 0.0.
    EXPECT_DOUBLE_EQ(5.0, byVolume->getDue());
    EXPECT_EQ("DT  5.000, TRIG_TYPE_TIME_NEXT        ,     17, -1.000,  5.000,  0.000", byVolume->toString());
    // Built directly because the helper fixes the third quantity at 0.0. With time and volume both
    // unset, 2.5 is left as the due value.
    FractionTrigger third(FractionTrigger::TRIG_TYPE_ON_ABORT_DONE, NOT_SET, NOT_SET, 2.5, 0, 0.0, false);
    EXPECT_DOUBLE_EQ(2.5, third.getDue());
    EXPECT_EQ("DT  2.500, TRIG_TYPE_ON_ABORT_DONE    ,     18, -1.000, -1.000,  2.500", third.toString());
    EXPECT_EQ("TRIG_TYPE_MOVE_TO_NEXT_FRACTION_POS_AFTER_RINSE", FractionTrigger::getTriggerTypeString(26));
}

TEST(FractionTriggerTest, TypeZeroAndUnknownTypesReportAndNameNothing)
{
    // The recorder must exist before the lookups. Type 0 has a message of its own, while 47 is
    // reported as unknown with its number.
    PanicRecorder panics;
    EXPECT_EQ("", FractionTrigger::getTriggerTypeString(0));
    EXPECT_EQ("", FractionTrigger::getTriggerTypeString(47));
    EXPECT_EQ((std::vector<std::string>{"getTriggerTypeString(): TRIG_TYPE_NULL",
                                        "getStringFromTriggerType(): unknown TriggerType 47"}),
              panics.Texts());
}

TEST(FractionTriggerTest, TheCounterStartsAgainOnlyWhenAskedAndReportsNearItsEnd)
{
    PanicRecorder panics;
    SetTraceForcedReceiver(&CollectForced);
    ForcedLines().clear();
    FractionTrigger::presetCounter(2000000000);
    // 2000000000 is handed out as it stands because no reset is asked for. The next trigger asks,
    // gets 1 and leaves one forced line; the third asks too, but the counter is low again, so it
    // gets 2.
    EXPECT_EQ(2000000000, Trigger(1, 0.0, 0.0, false)->getTrigNum());
    EXPECT_EQ(1, Trigger(1, 0.0, 0.0, true)->getTrigNum());
    EXPECT_EQ(2, Trigger(1, 0.0, 0.0, true)->getTrigNum()) << "below the limit a reset changes nothing";
    EXPECT_EQ(std::vector<std::string>{"new FractionTrigger(): resetGlobalTriggerCounter"}, ForcedLines());
    EXPECT_TRUE(panics.Texts().empty());

    // Near its end every trigger reports the counter and still takes its number; after the largest
    // int32 the numbers go on at 1.
    FractionTrigger::presetCounter(2147483647);
    EXPECT_EQ(2147483647, Trigger(1, 0.0)->getTrigNum());
    EXPECT_EQ(1, Trigger(1, 0.0)->getTrigNum());
    // One report for two triggers: the one numbered 2147483647 caused it, the one numbered 1 did
    // not.
    EXPECT_EQ(std::vector<std::string>{"new FractionTrigger(): globalTriggerCounter out of range 2147483647"},
              panics.Texts());
    SetTraceForcedReceiver(nullptr);
}

TEST(FractionTriggerTest, ACopyTakesANewNumberAndLeavesTheSyncAndTheModeWithTheOriginal)
{
    auto original = Trigger(FractionTrigger::TRIG_TYPE_MAN_EOF, 4.0, 1.0);
    original->setSourceName("QTN_PEAKTRIGGER_2");
    original->setSourceKind(3);
    original->setSignalId(9);
    original->setDelayMode(2);
    original->setDelay(0.5);
    auto* sync = new SyncSignal(true, 80001, 0);
    // True means that the trigger now owns the sync. The refused second one stays with the caller,
    // so the test deletes it.
    EXPECT_TRUE(original->storeCompletionSync(sync));
    auto* second = new SyncSignal(true, 80002, 0);
    EXPECT_FALSE(original->storeCompletionSync(second)) << "one sync at a time";
    delete second;
    original->storePendingTriggerMode(new TriggerModeComplete());

    FractionTrigger copy(*original);
    EXPECT_EQ(original->getTrigNum() + 1, copy.getTrigNum());
    EXPECT_EQ("QTN_PEAKTRIGGER_2", copy.getSourceName());
    EXPECT_EQ(3, copy.getSourceKind());
    EXPECT_EQ(9, copy.getSignalId());
    EXPECT_EQ(2, copy.getDelayMode());
    EXPECT_DOUBLE_EQ(0.5, copy.getDelay());
    EXPECT_DOUBLE_EQ(4.0, copy.getDueTime());
    // Sync and mode have a single owner. The copy is asked first and has neither; the original
    // must then still hand out the very pointer stored above.
    EXPECT_EQ(nullptr, copy.takeCompletionSync());
    EXPECT_EQ(nullptr, copy.takePendingTriggerMode());
    EXPECT_EQ(sync, original->takeCompletionSync());
    delete sync;
    std::unique_ptr<TriggerModeComplete> mode(original->takePendingTriggerMode());
    EXPECT_NE(nullptr, mode);
}

TEST(FractionTriggerMapTest, PopsFollowDueTimeAndPushOrderAndDueTimesCountFromZero)
{
    FractionTriggerMap map("ExecuteTriggers");
    EXPECT_EQ(nullptr, map.popTrigger());
    EXPECT_EQ(nullptr, map.popDueTrigger(100.0));
    map.pushTrigger(Trigger(5, 10.0).release());
    // The due limit is inclusive: a trigger due at 10.0 stays at 9.999 and pops at exactly 10.0.
    EXPECT_EQ(nullptr, map.popDueTrigger(9.999));
    std::unique_ptr<FractionTrigger> due(map.popDueTrigger(10.0));
    ASSERT_NE(nullptr, due);

    // Equal keys pop in push order.
    for (int32_t type : {5, 6, 7})
        map.pushTrigger(Trigger(type, 3.0).release());
    map.pushTrigger(Trigger(9, 1.0).release());
    EXPECT_EQ((std::vector<int32_t>{9, 5, 6, 7}), Drain(map));

    // A negative now counts as 0.
    map.pushTrigger(Trigger(5, 0.0).release());
    // Due just after 0, so with now counted as 0 it stays while the trigger due at 0.0 pops,
    // leaving a size of 1.
    map.pushTrigger(Trigger(6, 0.001).release());
    std::unique_ptr<FractionTrigger> atZero(map.popDueTrigger(-5.0));
    ASSERT_NE(nullptr, atZero);
    EXPECT_EQ(5, atZero->getTrigType());
    EXPECT_EQ(nullptr, map.popDueTrigger(-5.0));
    EXPECT_EQ(1u, map.size());
}

TEST(FractionTriggerMapTest, PopsByNumberTypeAndEndOfFractionTakeTheFirstInKeyOrder)
{
    FractionTriggerMap map("ExecuteTriggers");
    auto gpioEnd = Trigger(FractionTrigger::TRIG_TYPE_GPIO_EOF, 1.0);
    auto timeTableEnd = Trigger(FractionTrigger::TRIG_TYPE_MAN_TT_EOF, 5.0);
    auto firstOfType = Trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 2.0);
    auto secondOfType = Trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 3.0);
    // Read now, because release below empties the unique_ptr.
    const int32_t wanted = secondOfType->getTrigNum();
    // secondOfType goes in before firstOfType although it is due later, so a search by type in
    // push order would return the wrong one.
    for (auto* trigger : {gpioEnd.release(), timeTableEnd.release(), secondOfType.release(), firstOfType.release()})
        map.pushTrigger(trigger);
    EXPECT_EQ(nullptr, map.popTriggerByNumber(-1));
    std::unique_ptr<FractionTrigger> byNumber(map.popTriggerByNumber(wanted));
    ASSERT_NE(nullptr, byNumber);
    EXPECT_DOUBLE_EQ(3.0, byNumber->getDueTime());
    // Put back so that both TIME_NEXT triggers are queued when the search by type runs.
    map.pushTrigger(byNumber.release());
    std::unique_ptr<FractionTrigger> byType(map.popTriggerByType(FractionTrigger::TRIG_TYPE_TIME_NEXT));
    ASSERT_NE(nullptr, byType);
    EXPECT_DOUBLE_EQ(2.0, byType->getDueTime());
    // The time table's end is preferred to a GPIO end due earlier.
    std::unique_ptr<FractionTrigger> end(map.popEndOfFractionTrigger());
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(FractionTrigger::TRIG_TYPE_MAN_TT_EOF, end->getTrigType());
    std::unique_ptr<FractionTrigger> next(map.popEndOfFractionTrigger());
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(FractionTrigger::TRIG_TYPE_GPIO_EOF, next->getTrigType());
    // What is left is the TIME_NEXT trigger due at 3.0; it ends no fraction, so it is not returned
    // and makes up the remaining size of 1.
    EXPECT_EQ(nullptr, map.popEndOfFractionTrigger());
    EXPECT_EQ(1u, map.size());
}

TEST(FractionTriggerMapTest, ClearingKeepsTheModeUpdatesAndWithoutAllTheEndsOfRunsAndAnalyses)
{
    struct Case
    {
        int32_t all;
        std::vector<int32_t> kept;
    };
    const std::vector<int32_t> pushed = {FractionTrigger::TRIG_TYPE_STOP_RUN, FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE,
                                         FractionTrigger::TRIG_TYPE_TIME_NEXT, FractionTrigger::TRIG_TYPE_MOVE_TO_HOME,
                                         FractionTrigger::TRIG_TYPE_POST_STOP_RUN, FractionTrigger::TRIG_TYPE_END_ANALYSIS,
                                         FractionTrigger::TRIG_TYPE_POST_END_ANALYSIS, FractionTrigger::TRIG_TYPE_MAN_EOF};
    // All 1 leaves just the mode update; all 0 drops TIME_NEXT and MAN_EOF and keeps the other
    // six. Due times rise from 1.0 to 8.0 in push order, so the kept types drain in that order.
    const Case cases[] = {
        {1, {FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE}},
        {0, {FractionTrigger::TRIG_TYPE_STOP_RUN, FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE,
             FractionTrigger::TRIG_TYPE_MOVE_TO_HOME, FractionTrigger::TRIG_TYPE_POST_STOP_RUN,
             FractionTrigger::TRIG_TYPE_END_ANALYSIS, FractionTrigger::TRIG_TYPE_POST_END_ANALYSIS}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.all);
        FractionTriggerMap map("ExecuteTriggers");
        double due = 1.0;
        for (int32_t type : pushed)
            map.pushTrigger(Trigger(type, due++).release());
        map.clearList(each.all);
        EXPECT_EQ(each.kept, Drain(map));
    }
}

TEST(FractionTriggerMapTest, TheListTextShowsEachTriggerWithItsNumber)
{
    FractionTriggerMap map("ParkedTriggers");
    EXPECT_EQ("FractionTriggerMap( ParkedTriggers ): is empty!", map.printList());
    // The trigger due at 2.0 takes 40 and the one due at 1.5 takes 41, yet 41 is listed first: the
    // list follows due time. The number shows twice, as the row's label and inside the trigger's
    // own text.
    FractionTrigger::presetCounter(40);
    map.pushTrigger(Trigger(21, 2.0).release());
    map.pushTrigger(Trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 1.5).release());
    EXPECT_EQ("FractionTriggerMap( ParkedTriggers ):    \n41  DT  1.500, TRIG_TYPE_TIME_NEXT        ,     41,  1.500,  "
              "0.000,  0.000    \n40  DT  2.000, TRIG_TYPE_RINSE            ,     40,  2.000,  0.000,  0.000",
              map.printList());
}

TEST(FractionTriggerMapTest, EveryPushAndRemovalIsARowOfTheMapsBuffer)
{
    const int32_t block = OSUtil::CreateBlock("FractionTriggerRows", 0, "", true);
    {
        DiagTestReceiver diag(block);
        RunInTraceBlock(block, [&] {
            FractionTrigger::presetCounter(7);
            FractionTriggerMap map("ExecuteTriggers");
            map.setDiagBuffer(new DiagBuffer("FC_PushPopTriggers", "%d,%d,%s,%d,%.3f", 300));
            auto delayed = Trigger(5, 1.0);
            // The push row shows these settings as 1 and 0.250; the row for popping the same
            // trigger shows 0 and 0.000.
            delayed->setDelayMode(1);
            delayed->setDelay(0.25);
            map.pushTrigger(delayed.release());
            map.pushTrigger(Trigger(FractionTrigger::TRIG_TYPE_MAN_EOF, 2.0).release());
            map.pushTrigger(Trigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 3.0).release());
            map.pushTrigger(Trigger(FractionTrigger::TRIG_TYPE_STOP_RUN, 4.0).release());
            map.pushTrigger(Trigger(21, 5.0).release());
            // The first column of a row tells the ways out apart: 2 for popTrigger, 6 for the end
            // of fraction, 4 by type, 5 by due time and 0 for clearing. A push is 1.
            delete map.popTrigger();
            delete map.popEndOfFractionTrigger();
            delete map.popTriggerByType(FractionTrigger::TRIG_TYPE_STOP_RUN);
            delete map.popDueTrigger(3.0);
            // Trigger 11 is the last one queued, so clearing writes one row; the buffer must still
            // be attached for it.
            map.clearList(1);
            map.deleteDiagBuffer();
        });
        EXPECT_EQ((std::vector<std::string>{"1,7,TRIG_TYPE_MAN_BOF,1,0.250", "1,8,TRIG_TYPE_MAN_EOF,0,0.000",
                                            "1,9,TRIG_TYPE_TIME_NEXT,0,0.000", "1,10,TRIG_TYPE_STOP_RUN,0,0.000",
                                            "1,11,TRIG_TYPE_RINSE,0,0.000", "2,7,TRIG_TYPE_MAN_BOF,0,0.000",
                                            "6,8,TRIG_TYPE_MAN_EOF,0,0.000", "4,10,TRIG_TYPE_STOP_RUN,0,0.000",
                                            "5,9,TRIG_TYPE_TIME_NEXT,0,0.000", "0,11,TRIG_TYPE_RINSE,0,0.000"}),
                  diag.entries("FC_PushPopTriggers"));
    }
    OSUtil::KillBlock(block);
}

TEST(FractionTriggerSignalTest, TheSignalHandsItsTriggerOverOrDeletesItWithItsSync)
{
    // The signal owns the trigger until it is taken. After that, free must leave it alone, because
    // taken deletes it.
    auto* signal = new FractionTriggerSignal(new FractionTrigger(5, 1.0, 0.0, 0.0, 0, 0.0, false));
    std::unique_ptr<FractionTrigger> taken(signal->takeTrigger());
    EXPECT_NE(nullptr, taken);
    EXPECT_EQ(nullptr, signal->takeTrigger());
    signal->free();
    // A signal dropped with its trigger deletes it: nothing is left behind.
    auto* dropped = new FractionTriggerSignal(new FractionTrigger(5, 1.0, 0.0, 0.0, 0, 0.0, false));
    dropped->free();
}
}  // namespace
