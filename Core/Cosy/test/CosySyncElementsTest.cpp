/*
 * Runs lists of sync and counter elements in a started sequencer and checks what they wait for and
 * what they leave behind. A test defines a list through the parser, starts it with StartResult and
 * uses the callback to act while the list is waiting. The callback first polls until the list
 * stands at the expected element, and settles the managers before claiming that something has not
 * happened. A result of 0 is a normal end, 1 an end through the error element, and -1 means that
 * no end signal came.
 */
#include "CosyTestSupport.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "DiagCycleTime.h"
#include "OSUtilHunt.h"
#include "ProcessWait.h"

#include <algorithm>

namespace
{
class CosySyncElementsTest : public CosyListTest
{
protected:
    // Whether the list stands at the element line (it has sent what the element sends first).
    bool StandsAt(const std::string& list, const std::string& line)
    {
        return WaitUntil([&] { return Ask("COSY:ACT? " + list) == "RA 00000 COSY:ACT " + list + ",\"" + line + "\""; });
    }
    // What the sequencer processes were sent before has been taken.
    void Settle()
    {
        (void)Ask("~COSY:CNT? 0");
        (void)HasSync(0);
    }
};

TEST_F(CosySyncElementsTest, OneStepElementsSendClearRaiseAndCountAndTheListGoesOn)
{
    // INC and INCP raise separate counts of counter 12, hence "12,1,1" below. Sync 101 is sent and
    // then cleared, so that it is gone while 100 stays.
    Define("5", {"SEND 5,100", "EVNT 5,17", "INC 5,12,0", "INCP 5,12", "SEND 5,101", "CLR 5,101"});
    EXPECT_EQ(0, StartResult("5", 0));
    EXPECT_TRUE(HasSync(100));
    EXPECT_FALSE(HasSync(101));
    EXPECT_EQ((Outputs{{}, {"V300:17"}}), cosyBlock->Sent());
    EXPECT_EQ("RA 00000 ~COSY:CNT 12,1,1", Ask("~COSY:CNT? 12"));
    Define("6", {"CLR 6"});
    EXPECT_EQ(0, StartResult("6", 0));
    EXPECT_FALSE(HasSync(100)) << "CLR without a sync clears every sync";
}

TEST_F(CosySyncElementsTest, SyncWaitsAndConsumesUnlessItsLastSyncIs0)
{
    Define("5", {"SYNC 5,401,402", "SYNC 5,401", "SEND 5,403"});
    // A failed ASSERT in the callback leaves the callback alone; StartResult then still waits its
    // bounded time for the end signal.
    EXPECT_EQ(0, StartResult("5", 0, [&] {
        ASSERT_TRUE(StandsAt("5", "COSY:SYNC 5,401,402"));
        EXPECT_EQ("RA 00000 COSY:SND 401", Ask("COSY:SND 401"));
        // The same list has consumed this occurrence of 401: its second wait needs a new one.
        ASSERT_TRUE(StandsAt("5", "COSY:SYNC 5,401"));
        Settle();
        EXPECT_TRUE(StandsAt("5", "COSY:SYNC 5,401"));
        EXPECT_EQ("RA 00000 COSY:SND 401", Ask("COSY:SND 401"));
    }));
    EXPECT_TRUE(HasSync(403));
    // No new 401 is sent for this list. What list 5 consumed is still there for list 6, and the
    // closing 0 lets both of its waits pass on the same occurrence.
    Define("6", {"SYNC 6,401,0", "SYNC 6,401,0"});
    EXPECT_EQ(0, StartResult("6", 0)) << "a check-only wait consumes nothing";
}

TEST_F(CosySyncElementsTest, DcpoRunsTheListAgainUntilItsSyncIsThere)
{
    // While 500 is missing, DCPO sends the list back to its first element, so 510 is sent and
    // cleared in every round. 501 follows once 500 has come.
    Define("7", {"SEND 7,510", "CLR 7,510", "DCPO 7,500", "SEND 7,501"});
    EXPECT_EQ(0, StartResult("7", 0, [&] {
        ASSERT_TRUE(StandsAt("7", "COSY:DCPO 7,500"));
        EXPECT_EQ("RA 00000 COSY:SND 500", Ask("COSY:SND 500"));
    }));
    EXPECT_TRUE(HasSync(501));
    EXPECT_FALSE(HasSync(510)) << "each run cleared what it sent";
    Define("8", {"DCPO 8,520", "SEND 8,521"});
    EXPECT_EQ(0, StartResult("8", 0, [&] {
        ASSERT_TRUE(StandsAt("8", "COSY:DCPO 8,520"));
        Settle();
        EXPECT_EQ("RA 00000 COSY:SND 520", Ask("COSY:SND 520"));
    })) << "as the first element it polls too";
    EXPECT_TRUE(HasSync(521));
}

// A list pauses between its polls without holding up the manager's reads of it. Stopped at its next
// wait, the list nearly always halts inside such a pause.
TEST_F(CosySyncElementsTest, TheManagerAnswersForAListWhileItPausesBetweenItsPolls)
{
    Define("7", {"DCPO 7,500", "SEND 7,501"});
    EXPECT_EQ(0, StartResult("7", 0, [&] {
        ASSERT_TRUE(StandsAt("7", "COSY:DCPO 7,500"));
        int32_t list = 0;
        ASSERT_TRUE(OSUtil::Hunt("7", 0, &list, nullptr));
        OSUtil::StopProcess(list);
        // The list must be halted before the question is put: the answer then has to come from the
        // manager without the list's help.
        EXPECT_TRUE(WaitUntil([&] { return ProcessWait::IsHalted(list); }, "the list halted"));
        EXPECT_EQ("RA 00000 COSY:ACT 7,\"COSY:DCPO 7,500\"", Ask("COSY:ACT? 7"));
        // The list must run again before it can find sync 500, otherwise it would never end.
        OSUtil::StartProcess(list);
        EXPECT_EQ("RA 00000 COSY:SND 500", Ask("COSY:SND 500"));
    }));
    EXPECT_TRUE(HasSync(501));
}

TEST_F(CosySyncElementsTest, DecrementsWaitForTheCounterManagerAndDecsForTheCountersOwnSync)
{
    // Counter 12 goes 1, 2, 1 and, with the last element, 0, which raises its sync 600. Counter 13
    // goes up and down once in between.
    Define("8", {"INC 8,12,600", "INC 8,12,600", "DEC 8,12,600", "INCP 8,13", "DECP 8,13", "DEC 8,12,600"});
    EXPECT_EQ(0, StartResult("8", 0));
    EXPECT_TRUE(HasSync(600));
    EXPECT_EQ("RA 00000 ~COSY:CNT 13,0,0", Ask("~COSY:CNT? 13"));

    // Two increments make 2 and the decrement of DECS leaves 1, so the list keeps waiting for the
    // counter's sync. The decrement sent from the callback takes the count to 0 and lets it go on.
    Define("9", {"INC 9,14,0", "INC 9,14,0", "DECS 9,14", "SEND 9,602"});
    EXPECT_EQ(0, StartResult("9", 0, [&] {
        ASSERT_TRUE(StandsAt("9", "COSY:DECS 9,14"));
        Settle();
        EXPECT_EQ("RA 00000 ~COSY:CNT 14,1,0", Ask("~COSY:CNT? 14")) << "decremented, and still waiting";
        EXPECT_TRUE(StandsAt("9", "COSY:DECS 9,14"));
        CounterUtil::dec(14, CounterUtil::counterSync(14), 0, ValueChange::KIND_PLAIN);
    }));
    EXPECT_TRUE(HasSync(602));
}

TEST_F(CosySyncElementsTest, SynpListsGoOnTogetherOnceTheBarrierIsPassedByAll)
{
    EXPECT_EQ("RA 00000 COSY:PRST 3", Ask("COSY:PRST 3"));
    Define("10", {"SYNP 10", "SEND 10,710"});
    Define("11", {"SYNP 11", "SEND 11,711"});
    Define("12", {"SYNP 12", "SEND 12,712"});
    EXPECT_EQ(0, StartResult("10", 0, [&] {
        ASSERT_TRUE(StandsAt("10", "COSY:SYNP 10"));
        // Lists 11 and 12 start without an end signal, so the one StartResult receives can only be
        // that of list 10. Their ends are seen by syncs 711 and 712 instead.
        Cosy::startList("11", 0, nullptr);
        ASSERT_TRUE(StandsAt("11", "COSY:SYNP 11"));
        Settle();
        EXPECT_FALSE(HasSync(710)) << "two of three have come";
        Cosy::startList("12", 0, nullptr);
    }));
    EXPECT_TRUE(WaitUntil([&] { return HasSync(711) && HasSync(712); }));
    EXPECT_TRUE(HasSync(710));
    const Strings rows = diag->entries("SYNC");
    EXPECT_EQ(1, std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
                  return row.starts_with("I, ") && row.ends_with(", 2000000000");
              })) << "the barrier's sync goes out once";
    // Without a preset and without analysis masters, the barrier is open at once.
    EXPECT_EQ(0, StartResult("10", 0));
}

TEST_F(CosySyncElementsTest, TheEndOfAWaitOfSyncAndSynpIsACycleTimeMark)
{
    // Marks left from before would otherwise show up in the entries compared below.
    RunInBlock(block, [] { DiagCycleTime().clear(); });
    // Without a preset and without analysis masters the barrier is open at once.
    Define("5", {"SEND 5,402", "SYNC 5,401,402", "SEND 5,404", "SYNC 5,404,0", "SYNP 5", "SEND 5,403"});
    EXPECT_EQ(0, StartResult("5", 0));
    EXPECT_TRUE(HasSync(403));
    EXPECT_EQ((Strings{"sync, 401", "sync, 404", "synp, 0"}), diag->entries("CYTI"))
        << "the mark names the wait's first sync, whichever ended it";
}

TEST_F(CosySyncElementsTest, AnAnswerInTheWrongStateTakesTheElementToTheErrorElement)
{
    // With a preset of 2 and one list, the barrier stays at 1 and SYNP keeps waiting, which leaves
    // time to send it the unexpected answer.
    EXPECT_EQ("RA 00000 COSY:PRST 2", Ask("COSY:PRST 2"));
    Define("10", {"SYNP 10", "SEND 10,710"});
    const int32_t result = StartResult("10", 0, [&] {
        ASSERT_TRUE(StandsAt("10", "COSY:SYNP 10"));
        Settle();  // the barrier's decrement has come back: SYNP waits for the sync
        int32_t list = 0;
        ASSERT_TRUE(OSUtil::Hunt("10", 0, &list, nullptr));
        // SYNP has already had its answer and now waits for the sync, so a second one is an error.
        // The list goes to its error element and skips SEND, which is why 710 must be missing.
        OSUtil::Send(new DecCounter(ValueChange::PHASE_COUNTER, 0, 0), list);
    });
    EXPECT_EQ(1, result);
    EXPECT_FALSE(HasSync(710));
}
}  // namespace
