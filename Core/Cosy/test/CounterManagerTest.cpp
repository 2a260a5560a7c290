/*
 * Drives the counter manager of a block through command lines with exact answers and through
 * CounterUtil calls sent from processes of the block, then looks at the values, answers, syncs and
 * report rows that result. CounterManagerTest works on the block and run state of its base
 * fixture, while CounterRowsTest builds a block with a manager of its own to read the "CNTR" rows.
 * A change is sent without waiting for the manager, so the tests follow it with a query, a
 * received answer or a polled condition before they judge its effect. Timers are recorded instead
 * of awaited, and a test sends their expiry itself.
 */
#include "AbortSignal.h"
#include "Cosy.h"
#include "CosyTestSupport.h"
#include "CounterManager.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "FileSystemForcedLines.h"
#include "InitSignal.h"
#include "ManualTimers.h"
#include "PhaseCounter.h"
#include "SigConsumer.h"
#include "TimeOverSignal.h"
#include "DiagTestReceiver.h"

namespace
{
// A command line with the full text its answer must have, including the leading code and the echo
// of the command.
struct Exchange
{
    const char* line;
    const char* answer;
};

// The helpers take the number of the test's block from the base fixture. Whatever needs a sender
// inside the block goes through RunInBlock; command lines go through Ask.
class CounterManagerTest : public CosyCoreTest
{
protected:
    // The lines run in the order given and build on one another's state. A mismatch is reported
    // with its line and the remaining lines still run.
    void Expect(const std::vector<Exchange>& exchanges)
    {
        for (const Exchange& exchange : exchanges)
            EXPECT_EQ(exchange.answer, Ask(exchange.line)) << exchange.line;
    }
    // Runs body in the block and hands the signal of type T that comes back to check (none: null).
    template <class T>
    void Answered(const std::function<void()>& body, const std::function<void(T*)>& check)
    {
        // Request and receive share one body, so the process that asked is the one that waits for
        // the answer. The handle owns the signal, which means the pointer given to check is good
        // only during that call. An ASSERT inside check leaves the check alone, not the test.
        RunInBlock(block, [&] {
            body();
            SignalHandle<T> answer = ReceiveSignal<T>(WAIT_UNTIL_BOUND_MS);
            check(answer.get());
        });
    }
    // Sends the decrement and returns without reading the DecCounter that answers it. A caller
    // that depends on the effect must poll for it or ask a query afterwards.
    void Decrement(int32_t counter, int32_t sync, int32_t stamp, int32_t kind = ValueChange::KIND_PLAIN)
    {
        RunInBlock(block, [&] { CounterUtil::dec(counter, sync, stamp, kind); });
    }
    void PassBarrier() { Decrement(PhaseCounter::ID, PhaseCounter::SYNC, 0, ValueChange::KIND_ANALYSIS_PHASE); }
    // A sync the counter manager raises reaches the sync manager after the change that raised it.
    bool WaitForSync(int32_t sync)
    {
        return WaitUntil([&] { return HasSync(sync); });
    }
    // Builds the expiry from the recorded timer's own cookie and handle, so a test can deliver one
    // for a timer that was already killed or whose counter is gone.
    void Expire(const ManualTimers::Timer& timer)
    {
        RunInBlock(block, [&] {
            OSUtil::Send(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1),
                         CounterManager::getCounterManagerPid());
        });
    }
};

// Checks the wrap at the 32-bit limits: 2147483647 + 2 gives -2147483647, and taking 2147483647
// off that gives 2 again. Counter 4 is queried once before it is set, which must read 0 and not an
// error.
TEST_F(CounterManagerTest, TheDebugCountersCountInTwosComplementAndAnswerZeroWhenNeverSet)
{
    Expect({
        {"~TCNT:SET 3,5", "RA 00000 ~TCNT:SET 3,5"},
        {"~TCNT:INC 3", "RA 00000 ~TCNT:INC 3"},
        {"ACT:~TCNT? 3", "RA 00000 ACT:~TCNT 3,6"},
        {"~TCNT:DEC 3,5", "RA 00000 ~TCNT:DEC 3,5"},
        {"ACT:~TCNT? 3", "RA 00000 ACT:~TCNT 3,1"},
        {"ACT:~TCNT? 4", "RA 00000 ACT:~TCNT 4,0"},
        {"~TCNT:SET 4,2147483647", "RA 00000 ~TCNT:SET 4,2147483647"},
        {"~TCNT:INC 4,2", "RA 00000 ~TCNT:INC 4,2"},
        {"ACT:~TCNT? 4", "RA 00000 ACT:~TCNT 4,-2147483647"},
        {"~TCNT:DEC 4,2147483647", "RA 00000 ~TCNT:DEC 4,2147483647"},
        {"ACT:~TCNT? 4", "RA 00000 ACT:~TCNT 4,2"},
    });
}

// The query answers with id, value and reload. Two increments give counter 12 the pair 2,0, while
// two reload increments give 40001 the pair 0,2, because the reload grows without touching the
// value.
TEST_F(CounterManagerTest, CountersAreMadeByTheirFirstChangeAndAnsweredByTheirQueries)
{
    RunInBlock(block, [&] {
        CounterUtil::inc(12, 300);
        CounterUtil::inc(12, 300);
        CounterUtil::incReload(40001, 1, 42);
        CounterUtil::incReload(40001, 1, 42);
        CounterUtil::set(50000, 7);
        // Has no effect, since the value is 7 and not zero; the query below must still show 7.
        CounterUtil::setIfZero(50000, 9);
        CounterUtil::inc(0, 0);  // invalid: no counter
    });
    // Three ids were made (12, 40001 and 50000), so the debug query answers RA 00003. Neither the
    // invalid id 0 nor the query for the unknown 13 adds a counter.
    Expect({
        {"~COSY:CNT? 12", "RA 00000 ~COSY:CNT 12,2,0"},
        {"~COSY:CNT? 40001", "RA 00000 ~COSY:CNT 40001,0,2"},
        {"~COSY:CNT? 50000", "RA 00000 ~COSY:CNT 50000,7,0"},
        {"~COSY:CNT? 13", "RE 00912 ~COSY:CNT 13"},
        {"~COSY:DBUG:CNT?", "RA 00003 ~COSY:DBUG:CNT"},
    });
    // The own-sync counter 40001 (made by its reload) reloads at zero (0 -> 2 -> 1) and raises
    // 2100040001 whatever sync the decrement names.
    Answered<DecCounter>([] { CounterUtil::dec(40001, 5, 0, ValueChange::KIND_PLAIN); },
                         [](DecCounter* answer) {
                             ASSERT_NE(nullptr, answer);
                             EXPECT_TRUE(answer->found);
                         });
    EXPECT_EQ("RA 00000 ~COSY:CNT 40001,1,2", Ask("~COSY:CNT? 40001"));
    // The value is 1 after the first decrement, so nothing may have been raised yet.
    EXPECT_FALSE(HasSync(2100040001));
    // The second decrement takes 1 to 0. The raised sync is 2100000000 + 40001 = 2100040001, not
    // the 5 given here.
    Decrement(40001, 5, 0);
    EXPECT_TRUE(WaitForSync(2100040001));
    // Asked only after the own sync has arrived: by then the decrement has been handled, so the
    // absence of sync 5 means something.
    EXPECT_FALSE(HasSync(5));
    Answered<DecCounter>([] { CounterUtil::dec(77, 5, 0, ValueChange::KIND_PLAIN); },
                         [](DecCounter* answer) {
                             ASSERT_NE(nullptr, answer);
                             EXPECT_FALSE(answer->found) << "an unknown counter is not made by a decrement";
                         });
    // Reads 7 through the signal interface, the same value the command line gave.
    Answered<GetCounterSignal>([] { CounterUtil::getValue(50000); },
                               [](GetCounterSignal* answer) {
                                   ASSERT_NE(nullptr, answer);
                                   EXPECT_EQ(7, answer->value);
                               });
}

// Each request carries the handle of a consumer as its address word, and the answer must lead back
// to that same object. The word 0 stands for no consumer and gives null.
TEST_F(CounterManagerTest, TheAnswerNamesTheConsumerThatTheAddressWordGave)
{
    // A consumer that accepts nothing. Only its address matters here, as the answers are received
    // directly and compared by pointer.
    struct Taker : SigConsumer
    {
        bool consume(SigBase*) override { return false; }
    } taker;
    const uint32_t handle = taker.getHandle();
    RunInBlock(block, [&] { CounterUtil::set(12, 3, handle); });
    Answered<DecCounter>([&] { CounterUtil::decEx(12, 0, 0, 0, 42, ValueChange::KIND_PLAIN, handle); },
                         [&](DecCounter* answer) {
                             ASSERT_NE(nullptr, answer);
                             EXPECT_EQ(&taker, answer->getConsumer());
                         });
    // Lowers the reload only. The value stays at the 2 that the decrement from 3 left, which the
    // next query confirms.
    Answered<DecReloadValue>([&] { CounterUtil::decReload(12, 0, 42, handle); },
                             [&](DecReloadValue* answer) {
                                 ASSERT_NE(nullptr, answer);
                                 EXPECT_EQ(&taker, answer->getConsumer());
                             });
    Answered<GetCounterSignal>([&] { CounterUtil::getValue(12, handle); },
                               [&](GetCounterSignal* answer) {
                                   ASSERT_NE(nullptr, answer);
                                   EXPECT_EQ(2, answer->value);
                                   EXPECT_EQ(&taker, answer->getConsumer());
                               });
    // Counter 99 was never made, yet the notification comes back and still names its consumer.
    Answered<ThresholdNotificationSignal>([&] { CounterUtil::setLowerThreshold(99, 1, handle); },
                                          [&](ThresholdNotificationSignal* answer) {
                                              ASSERT_NE(nullptr, answer);
                                              EXPECT_EQ(&taker, answer->getConsumer());
                                          });
    Answered<DecCounter>([] { CounterUtil::dec(12, 0, 0, ValueChange::KIND_PLAIN); },
                         [](DecCounter* answer) {
                             ASSERT_NE(nullptr, answer);
                             EXPECT_EQ(nullptr, answer->getConsumer()) << "address word 0 names none";
                         });
}

// An increment and a decrement of id 0 each force a line, the decrement's with its sync in
// parentheses. The debug query forces the listing and answers with the number of counters in it.
TEST_F(CounterManagerTest, TheCounterListingAndInvalidIdsAreWrittenWhateverTheTraceLevels)
{
    // Has to exist before the changes are sent, because their lines are collected as they are
    // written.
    FileSystemForcedLines forced;
    RunInBlock(block, [&] {
        CounterUtil::inc(12, 0);
        CounterUtil::inc(0, 0);
        CounterUtil::dec(0, 5, 0, ValueChange::KIND_PLAIN);
    });
    // Asked before the lines are read: the query itself writes the listing, which comes last in
    // the expected lines, after those of the two invalid ids.
    EXPECT_EQ("RA 00001 ~COSY:DBUG:CNT", Ask("~COSY:DBUG:CNT?")) << "the number of counters";
    // Keeps the lines that begin with "COSY", so that forced lines from elsewhere do not disturb
    // the comparison.
    Strings lines;
    for (const std::string& line : forced.Get())
        if (line.rfind("COSY", 0) == 0)
            lines.push_back(line);
    EXPECT_EQ((Strings{"COSY-INC[0] invalid ID", "COSY-DEC[0] invalid ID (5)",
                       "COSY:CNT = 1 counters\npreset value -1\nCOSY-Counter: [12] value=1, reload=0, sync sended=0\n"}),
              lines);
}

// A threshold is a signal that the counter holds until its value equals the threshold, and then
// returns to the sender. The result is 0 when the value is there already and -1 when the counter
// is unknown.
TEST_F(CounterManagerTest, AnEnhancedCounterReturnsAThresholdWhenItsValueBecomesIt)
{
    RunInBlock(block, [&] { CounterUtil::set(20, 3); });  // an unknown id makes an enhanced counter
    Answered<ThresholdNotificationSignal>([] { CounterUtil::setUpperThreshold(20, 3); },
                                          [](ThresholdNotificationSignal* answer) {
                                              ASSERT_NE(nullptr, answer) << "reached already: back at once";
                                              EXPECT_EQ(0, answer->result);
                                          });
    Answered<ThresholdNotificationSignal>([] { CounterUtil::setUpperThreshold(21, 3); },
                                          [](ThresholdNotificationSignal* answer) {
                                              ASSERT_NE(nullptr, answer);
                                              EXPECT_EQ(-1, answer->result) << "counter 21 is unknown";
                                          });
    // Setting, counting and receiving stay in one body because the notifications return to the
    // process that set the thresholds.
    RunInBlock(block, [&] {
        const auto next = [] { return ReceiveSignal<ThresholdNotificationSignal>(WAIT_UNTIL_BOUND_MS); };
        CounterUtil::setUpperThreshold(20, 5);
        // The same threshold a second time is a second notification, not a replacement. Counting 3
        // -> 4 -> 5 must therefore bring back two signals.
        CounterUtil::setUpperThreshold(20, 5);
        CounterUtil::setLowerThreshold(20, 1);
        CounterUtil::inc(20, 0);
        CounterUtil::inc(20, 0);
        for (int count = 0; count < 2; ++count)
        {
            SignalHandle<ThresholdNotificationSignal> upper = next();
            ASSERT_NE(nullptr, upper.get()) << "both notifications of threshold 5 come back at 5";
            EXPECT_TRUE(upper->isUpper());
        }
        CounterUtil::set(20, 10);  // passes the lower threshold 1 without landing on it
        CounterUtil::set(20, 1);
        SignalHandle<ThresholdNotificationSignal> lower = next();
        ASSERT_NE(nullptr, lower.get()) << "set to 1: the lower threshold";
        EXPECT_FALSE(lower->isUpper());
    });
}

// Follows a barrier of three: two decrements leave value 1 with reload 3, the third deletes the
// counter, raises the sync and kills the timer. An expiry that arrives after that must not raise
// the sync again.
TEST_F(CounterManagerTest, ThePresetBarrierRaisesItsSyncOnceWhenTheLastOfItsDecrementsArrives)
{
    ManualTimers timers;
    Expect({{"COSY:PRST 3", "RA 00000 COSY:PRST 3"}});
    PassBarrier();
    PassBarrier();
    EXPECT_EQ("RA 00000 ~COSY:CNT 65535,1,3", Ask("~COSY:CNT? 65535"));
    EXPECT_FALSE(HasSync(PhaseCounter::SYNC));
    PassBarrier();
    EXPECT_EQ("RE 00912 ~COSY:CNT 65535", Ask("~COSY:CNT? 65535")) << "the counter goes at zero";
    EXPECT_TRUE(WaitForSync(PhaseCounter::SYNC));
    // Removes the sync just seen. Otherwise the later check that it is absent would find this
    // first raise and could not tell it from a second one.
    RunInBlock(block, [&] { Cosy::clearSync(PhaseCounter::SYNC); });
    ASSERT_EQ(1u, timers.Timers().size());
    EXPECT_EQ(PhaseCounter::TIMEOUT_MS, timers.Timers()[0].timeMs);
    EXPECT_TRUE(timers.Timers()[0].killed);
    Expire(timers.Timers()[0]);  // an expiry queued before the kill
    // The query also serves as a fence: its answer shows that the manager has gone past the expiry
    // sent before it, so the check for a second sync does not come too early.
    EXPECT_EQ("RE 00912 ~COSY:CNT 65535", Ask("~COSY:CNT? 65535")) << "the expiry is taken";
    EXPECT_FALSE(HasSync(PhaseCounter::SYNC)) << "the sync goes out exactly once";

    // A barrier of one is passed by its first decrement and goes, so that the next one starts anew.
    Expect({{"COSY:PRST 1", "RA 00000 COSY:PRST 1"}});
    PassBarrier();
    EXPECT_EQ("RE 00912 ~COSY:CNT 65535", Ask("~COSY:CNT? 65535"));
    EXPECT_TRUE(WaitForSync(PhaseCounter::SYNC));
    RunInBlock(block, [&] { Cosy::clearSync(PhaseCounter::SYNC); });
    // With a preset of 2, one decrement must leave 1,2. A remainder of the previous barrier of one
    // would show up here as another value or as an early sync.
    Expect({{"COSY:PRST 2", "RA 00000 COSY:PRST 2"}});
    PassBarrier();
    EXPECT_EQ("RA 00000 ~COSY:CNT 65535,1,2", Ask("~COSY:CNT? 65535"));
    EXPECT_FALSE(HasSync(PhaseCounter::SYNC));
}

// Makes two barriers in turn, each with its timer. The first is deleted by clearCounters, so its
// expiry must leave the second at 1,2; the expiry of the second raises the sync although one
// decrement is still missing.
TEST_F(CounterManagerTest, TheBarrierTimesOutWithTheStampOfItsLastDecrementAndOnlyItsOwnTimerCounts)
{
    ManualTimers timers;
    // Matches the stamp 6 of the decrements below, so that the sync raised by the timeout counts
    // as current when it arrives.
    runState.stamp = 6;
    Expect({{"COSY:PRST 5", "RA 00000 COSY:PRST 5"}});
    Decrement(PhaseCounter::ID, PhaseCounter::SYNC, 6, ValueChange::KIND_ANALYSIS_PHASE);
    RunInBlock(block, [&] { CounterUtil::clearCounters(1, 39999); });  // takes the barrier too
    Expect({{"~COSY:CNT? 65535", "RE 00912 ~COSY:CNT 65535"}, {"COSY:PRST 2", "RA 00000 COSY:PRST 2"}});
    Decrement(PhaseCounter::ID, PhaseCounter::SYNC, 6, ValueChange::KIND_ANALYSIS_PHASE);
    // The decrement is not answered here, so the test waits for the second timer to be recorded.
    // The first entry remains in the list after its barrier is gone, which keeps index 0 for the
    // old timer and 1 for the new.
    ASSERT_TRUE(WaitUntil([&] { return timers.Timers().size() == 2; }));
    Expire(timers.Timers()[0]);
    EXPECT_EQ("RA 00000 ~COSY:CNT 65535,1,2", Ask("~COSY:CNT? 65535"));
    EXPECT_FALSE(HasSync(PhaseCounter::SYNC)) << "the expiry of the deleted barrier's timer";
    Expire(timers.Timers()[1]);
    EXPECT_TRUE(WaitForSync(PhaseCounter::SYNC));
    EXPECT_EQ("RE 00912 ~COSY:CNT 65535", Ask("~COSY:CNT? 65535"));
    // The stamp moves on only once the sync is in. A sync that has been accepted stays although
    // the current stamp is now another.
    runState.stamp = 7;
    EXPECT_TRUE(HasSync(PhaseCounter::SYNC)) << "kept: it arrived with the stamp of its analysis";
}

// With no preset the start value is the number of masters in the run state. None means that the
// first decrement raises the sync and leaves no counter; 2 means that it leaves 1 with a reload of
// 2.
TEST_F(CounterManagerTest, WithoutPresetTheBarrierStartsAtTheAnalysisMastersValue)
{
    PassBarrier();
    EXPECT_TRUE(WaitForSync(PhaseCounter::SYNC)) << "no masters: the sync goes at once";
    EXPECT_EQ("RE 00912 ~COSY:CNT 65535", Ask("~COSY:CNT? 65535"));
    // Clears the sync of the first barrier, so that the last check speaks for the second one only.
    RunInBlock(block, [&] { Cosy::clearSync(PhaseCounter::SYNC); });
    runState.masters = 2;
    PassBarrier();
    EXPECT_EQ("RA 00000 ~COSY:CNT 65535,1,2", Ask("~COSY:CNT? 65535"));
    EXPECT_FALSE(HasSync(PhaseCounter::SYNC));
}

// An abort takes 1 and 39999 but leaves 40000, 49999 and the barrier 65535. This differs from
// clearCounters with the range 1 to 39999, which takes the barrier as well. A final COSY:RSET
// leaves no counter at all.
TEST_F(CounterManagerTest, AnAbortDeletesTheOrdinaryCountersOnly)
{
    ManualTimers timers;
    Expect({{"COSY:PRST 2", "RA 00000 COSY:PRST 2"}});
    PassBarrier();
    RunInBlock(block, [&] {
        // The ids sit on both sides of the border between 39999 and 40000. One process sends these
        // increments and then the abort signals to the manager, so the counters exist when the
        // abort is handled.
        for (int32_t counter : {1, 39999, 40000, 49999})
            CounterUtil::inc(counter, 0);
        const int32_t manager = CounterManager::getCounterManagerPid();
        OSUtil::Send(new AbortBegin(), manager);
        OSUtil::Send(new AbortDone(), manager);
    });
    Expect({
        {"~COSY:CNT? 1", "RE 00912 ~COSY:CNT 1"},
        {"~COSY:CNT? 39999", "RE 00912 ~COSY:CNT 39999"},
        {"~COSY:CNT? 40000", "RA 00000 ~COSY:CNT 40000,1,0"},
        {"~COSY:CNT? 49999", "RA 00000 ~COSY:CNT 49999,1,0"},
        {"~COSY:CNT? 65535", "RA 00000 ~COSY:CNT 65535,1,2"},
        {"COSY:RSET", "RA 00000 COSY:RSET"},
        {"~COSY:DBUG:CNT?", "RA 00000 ~COSY:DBUG:CNT"},
    });
}

// A counter manager alone in its block, taken through its INIT phases, and its "CNTR" rows.
class CounterRowsTest : public ::testing::Test
{
protected:
    // The init signal has to be set before the manager is made and started, and is taken back
    // right after. The manager then goes through the phases 1 and 2, and the changes the tests
    // send come after that.
    CounterRowsTest() : block(OSUtil::CreateBlock("CounterRowsBlock", 0, "", true))
    {
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            manager = std::make_unique<CounterManager>();
            manager->Start();
            AppProcess::SetInitSignal(nullptr);
            for (int32_t phase = 1; phase <= 2; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    // The manager is destroyed inside its block while the block still exists. The init signal
    // follows, and the block is killed last.
    ~CounterRowsTest() override
    {
        RunInBlock(block, [&] { manager.reset(); });
        initSignal->free();
        OSUtil::KillBlock(block);
    }
    // The rows once the manager has taken every change sent before.
    Strings Rows()
    {
        // The query for id 0 is used as a fence: it is answered after the changes sent earlier and
        // writes no row of its own, so it does not appear in the expected rows.
        RunInBlock(block, [&] {
            CounterUtil::getValue(0);
            (void)ReceiveSignal<GetCounterSignal>(WAIT_UNTIL_BOUND_MS);
        });
        return diag.entries("CNTR");
    }

    // The declaration order matters. The timers and the run state exist before the constructor
    // starts the manager and outlive it, and diag must come after block because its initializer
    // reads it.
    ManualTimers timers;
    TestRunState runState;
    const int32_t block;
    DiagTestReceiver diag{block};
    // A raw pointer that the fixture owns: made in the constructor body and released with free()
    // in the destructor.
    InitSignal* initSignal = nullptr;
    std::unique_ptr<CounterManager> manager;
};

// Without preset and masters, the value column holds -42 in place of a count, and no timer is
// started.
TEST_F(CounterRowsTest, ABarrierWithoutPresetOrAnalysisMastersOpensAtOnceAndReportsMinus42)
{
    RunInBlock(block, [&] { CounterUtil::dec(65535, 2000000000, 4, ValueChange::KIND_ANALYSIS_PHASE); });
    EXPECT_EQ((Strings{"Inc/Dec/Rel/T-Out CounterID, Sync, AnaStamp, Node, Value", "D 65535,2000000000,4,42,-42"}),
              Rows());
    EXPECT_TRUE(timers.Timers().empty()) << "no barrier counter is made";
}

TEST_F(CounterRowsTest, EveryChangeWritesItsRowWithTheResultOrWhyItHadNone)
{
    // Lets the barrier start at 2, so that its one decrement leaves 1 and the counter is still
    // there for the timeout.
    runState.masters = 2;
    RunInBlock(block, [&] {
        CounterUtil::inc(12, 300);
        CounterUtil::incEx(13, 0, 5, 3, ValueChange::KIND_OWN_SYNC);  // from node 3
        CounterUtil::dec(12, 300, 7, ValueChange::KIND_PLAIN);
        CounterUtil::dec(14, 300, 7, ValueChange::KIND_PLAIN);
        CounterUtil::inc(0, 0);
        CounterUtil::dec(0, 1, 0, ValueChange::KIND_PLAIN);
        CounterUtil::incReload(12, 0, 42);
        CounterUtil::decReload(14, 0, 42);
        CounterUtil::incReload(0, 0, 42);
        CounterUtil::dec(65535, 2000000000, 9, ValueChange::KIND_ANALYSIS_PHASE);
    });
    // The barrier's timer is recorded when the manager gets to the last decrement, which may be
    // after the sending body has ended.
    ASSERT_TRUE(WaitUntil([&] { return timers.Timers().size() == 1; }));
    RunInBlock(block, [&] {
        const ManualTimers::Timer timer = timers.Timers()[0];
        OSUtil::Send(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1), manager->GetPid());
    });
    // The rows follow the order of sending. The own-sync counter 13 reports 2100000000 + 13 as its
    // sync although 0 was passed, and the timeout row shows the 1 decrement still missing.
    EXPECT_EQ((Strings{"Inc/Dec/Rel/T-Out CounterID, Sync, AnaStamp, Node, Value", "I 12,300,0,42,1",
                       "I 13,2100000013,0,3,1", "D 12,300,7,42,0", "D 14,300,7,42,-9003", "I 0,0,0,42,-9000",
                       "D 0,1,0,42,-9000", "R 12,0,0,42,1", "r 14,0,0,42,-42", "R 0,0,0,42,-42",
                       "D 65535,2000000000,9,42,1", "T 65535,2000000000,0,42,1"}),
              Rows());
}
}  // namespace
