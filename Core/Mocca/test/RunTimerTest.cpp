#include "MoccaSignals.h"
#include "MoccaTestSupport.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "RunTimerRequestSignals.h"
#include "StumblingGoalSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Where the tests' completion syncs go.
std::atomic<int32_t> resolverTarget{0};

class RunTimerTest : public RunTimerFixture
{
protected:
    void StartAnalysis() { ToRunTimer(new ClockASPSignal(true, ClockASPSignal::KIND_ANALYSIS)); }
};

TEST_F(RunTimerTest, AStopTimeOfOneMinuteStopsTheRunWhenItsTimeBecomes6001Counts)
{
    EXPECT_EQ("RA 00000 STPT 1.00", Ask("STPT 1.00"));
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_TRUE(runTimer->runIsActive());
    // The stop time of 1.00 min is 6000 counts, but the run is still active at exactly that count.
    // It ends with the next one, for which the three ticks below are needed.
    Counts(6000);
    EXPECT_EQ(6000u, runTimer->getRunTime());
    EXPECT_TRUE(runTimer->runIsActive());
    EXPECT_EQ("RA 00000 ACT:STPT 1.00", Ask("ACT:STPT?"));
    Tick(2);
    EXPECT_TRUE(runTimer->runIsActive());
    Tick(1);  // count 6001
    EXPECT_FALSE(runTimer->runIsActive());
    EXPECT_EQ(0u, runTimer->getRunTime());
    EXPECT_EQ((std::vector<int32_t>{29, 30}), outputs.Triggers());
    // The last column is 1 for this run started by RUNL; a run started by RUN from a list is
    // logged with 0.
    EXPECT_EQ((Strings{"start/stop,timer,mode", "1,ANA,0", "1,RUN,1", "0,RUN,1"}), TimerDiary());
    const Strings runDiary = diag->entries("RUN");
    ASSERT_EQ(2u, runDiary.size());
    EXPECT_EQ("start time,end time,start mode,end mode", runDiary[0]);
    // The two times differ from run to run, so only the modes at the end of the entry are
    // compared.
    EXPECT_NE(std::string::npos, runDiary[1].find(", 0, 0")) << runDiary[1];
}

TEST_F(RunTimerTest, APostTimeOfZeroEndsThePostRunInTheStepThatStartedIt)
{
    EXPECT_EQ("RA 00000 POST 0.00", Ask("POST 0.00"));
    EXPECT_EQ("RA 00000 RPST", Ask("RPST"));
    EXPECT_FALSE(runTimer->isPostRunActive());
    // Only the end trigger 32 appears. A post run that lasts, as in the next test, gives 31 first.
    EXPECT_EQ((std::vector<int32_t>{32}), outputs.Triggers());
    EXPECT_EQ((Strings{"start/stop,timer,mode", "1,PST,0", "0,PST,0"}), TimerDiary());
    EXPECT_EQ(1, eventController->commands);
}

TEST_F(RunTimerTest, APostTimeCountsDownAndEndsThePostRunWithItsTrigger)
{
    EXPECT_EQ("RA 00000 POST 0.01", Ask("POST 0.01"));
    ToRunTimer(new ClockASPSignal(true, ClockASPSignal::KIND_POST_RUN));
    EXPECT_EQ("RA 00000 ACT:POST 0.01", Ask("ACT:POST?"));
    // 0.01 min is 60 counts. The post run is still active after them and ends within the next two.
    Counts(60);
    EXPECT_TRUE(runTimer->isPostRunActive());
    Counts(2);
    EXPECT_FALSE(runTimer->isPostRunActive());
    EXPECT_EQ((std::vector<int32_t>{31, 32}), outputs.Triggers());
}

TEST_F(RunTimerTest, AHeadStartCountsFromMinusItsTimeToZeroAndItsQueryKeepsTheSign)
{
    EXPECT_EQ("RA 00000 HSTT 1.00", Ask("HSTT 1.00"));
    // The setting is entered as a positive time, while the running value starts at its negative:
    // -6000 counts, shown as -1.00, which 6000 counts bring to 0.00.
    EXPECT_EQ("RA 00000 ACT:HSTT -1.00", Ask("ACT:HSTT?"));
    EXPECT_EQ("RA 00000 HSTT 1.00", Ask("HSTT?"));
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    Counts(6000);
    EXPECT_EQ("RA 00000 ACT:HSTT 0.00", Ask("ACT:HSTT?"));
    EXPECT_EQ((Strings{"V10000:1:1", "V10200:6000:0"}), outputs.Events());

    // A negative setting is accepted as well, and its query returns it with the sign unchanged.
    EXPECT_EQ("RA 00000 HSTT -0.50", Ask("HSTT -0.50"));
    EXPECT_EQ("RA 00000 HSTT -0.50", Ask("HSTT?"));
}

TEST_F(RunTimerTest, AWaitForTheHeadStartNeverHangsItsList)
{
    StandInProcess& syncs = *registrant;
    // The resolver is static and outlives the fixture, so it reads its target from a global and is
    // removed at the end of the test. Left in place, it would send later syncs to the pid of a
    // process that is gone.
    SyncSignal::setSyncResolver([](SyncSignal&) -> int32_t { return resolverTarget; });
    resolverTarget = syncs.GetPid();
    const auto completed = [&] { return syncs.Count("SyncSignal"); };

    // No head start: completed at once.
    EXPECT_EQ(0, FromList(10924, new SyncSignal(true, 7, 0)));
    EXPECT_TRUE(WaitUntil([&] { return completed() == 1; }));

    // A head start of 0.01 min: completed when the counter reaches 0.
    EXPECT_EQ("RA 00000 HSTT 0.01", Ask("HSTT 0.01"));
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_EQ(0, FromList(10924, new SyncSignal(true, 8, 0)));
    Counts(60);
    // After 60 counts the sync is still held, so the total stays at the 1 from the first wait.
    EXPECT_EQ(1u, completed());
    Counts(2);
    EXPECT_TRUE(WaitUntil([&] { return completed() == 2; }));

    // Counter past 0: completed at once.
    EXPECT_EQ(0, FromList(10924, new SyncSignal(true, 9, 0)));
    EXPECT_TRUE(WaitUntil([&] { return completed() == 3; }));

    // A second wait completes the first; the run stop completes the second.
    EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
    // The new run starts its head start again from -60 counts, so both of the following waits find
    // it unfinished.
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_EQ(0, FromList(10924, new SyncSignal(true, 10, 0)));
    EXPECT_EQ(0, FromList(10924, new SyncSignal(true, 11, 0)));
    // No counts pass between the two waits, so only the arrival of sync 11 can have completed sync
    // 10. One wait is held at a time.
    EXPECT_TRUE(WaitUntil([&] { return completed() == 4; }));
    EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
    EXPECT_TRUE(WaitUntil([&] { return completed() == 5; }));
    SyncSignal::setSyncResolver(nullptr);
}

TEST_F(RunTimerTest, RunIsForListsWithinAnAnalysisAndRunlForCommandUnits)
{
    EXPECT_EQ("RA 00502 RUNL", Ask("RUNL"));
    EXPECT_EQ(502, FromList(10916));
    StartAnalysis();
    EXPECT_EQ("RA 00502 RUN", Ask("RUN"));
    EXPECT_EQ(502, FromList(10900));
    EXPECT_FALSE(runTimer->runIsActive());
    // From a list the command goes through the event controller and comes back with its reply.
    EXPECT_EQ(0, FromList(10916));
    // The refused commands above are not in this number: only the accepted one reached the event
    // controller.
    EXPECT_EQ(1, eventController->commands);
    EXPECT_TRUE(runTimer->runIsActive());
    EXPECT_EQ((Strings{"start/stop,timer,mode", "1,ANA,0", "1,RUN,0"}), TimerDiary());
}

TEST_F(RunTimerTest, AReturnedCommandWithoutAWaitingSenderIsDeleted)
{
    ToRunTimer(new TotabSignal(10917), eventController->GetPid());
    EXPECT_TRUE(panics.Texts().empty());
    // The answer shows that the timer still serves commands after the stray return.
    EXPECT_EQ("RA 00000 ACT:ATIM 0.00", Ask("ACT:ATIM?"));
}

TEST_F(RunTimerTest, QueriesWithoutAGoalOrAStopTimeCounterpart)
{
    // Without a goal the query gives a huge time instead of an error. 715827.87 min is about
    // 4294967200 counts, near the top of the unsigned 32-bit range.
    EXPECT_EQ("RA 00000 ~ACT:STMBLK 715827.87", Ask("~ACT:STMBLK?"));
    // The first 19 characters are the reply code and the command; the text behind them is left
    // open.
    EXPECT_EQ("RA 00799 ~ACT:STPTS", Ask("~ACT:STPTS?").substr(0, 19));
}

TEST_F(RunTimerTest, AGoalComesBackWhenTheRunCountReachesItAndNotAfterTheRunStopped)
{
    const auto returned = [&] { return registrant->Count("StumblingGoalSig"); };
    // Held outside a run, shown by its query, returned in the count that reaches it.
    ToRunTimer(new StumblingGoalSig(300), registrant->GetPid());
    // 300 counts divided by 6000 give 0.05 min.
    EXPECT_EQ("RA 00000 ~ACT:STMBLK 0.05", Ask("~ACT:STMBLK?"));
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    Counts(298);
    EXPECT_EQ(0u, returned());
    Counts(2);
    EXPECT_TRUE(WaitUntil([&] { return returned() == 1; }));
    EXPECT_EQ("RA 00000 ~ACT:STMBLK 715827.87", Ask("~ACT:STMBLK?"));
    // A passed goal comes back at once; INFINITE withdraws the held one.
    ToRunTimer(new StumblingGoalSig(100), registrant->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return returned() == 2; }));
    ToRunTimer(new StumblingGoalSig(400), registrant->GetPid());
    ToRunTimer(new StumblingGoalSig(RunTimer::INFINITE), registrant->GetPid());
    // Takes the run to count 500, past the withdrawn goal of 400, which must not come back.
    Counts(200);
    // A goal of a run that stops is dropped; a goal at 0 waits for the next run's start.
    ToRunTimer(new StumblingGoalSig(900), registrant->GetPid());
    EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
    ToRunTimer(new StumblingGoalSig(0), registrant->GetPid());
    Counts(4);
    // One check for three goals: the withdrawn 400, the 900 dropped with its run, and the 0, which
    // counts outside a run do not release.
    EXPECT_EQ(2u, returned());
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_TRUE(WaitUntil([&] { return returned() == 3; }));
}

TEST_F(RunTimerTest, ADoubleRegistrationDoublesEveryNotification)
{
    for (int i = 0; i < 2; ++i)
    {
        auto* run = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true);
        // Allowed because this registration includes the run start; it has to be done before
        // sending, while the signal still belongs to the test.
        run->setNoAcknowledge();
        ToRunTimer(run, registrant->GetPid());
        ToRunTimer(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, false), registrant->GetPid());
    }
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
    // Each round registers run start, run stop and analysis start, so two rounds give 2 x 3 = 6
    // signals. The analysis stop is not registered.
    EXPECT_TRUE(WaitUntil([&] { return registrant->Received().size() == 6; }));
    EXPECT_EQ((Strings{"RunTimerAnalysisStartSignal", "RunTimerAnalysisStartSignal", "RunTimerRunStartSignal",
                       "RunTimerRunStartSignal", "RunTimerRunStopSignal", "RunTimerRunStopSignal"}),
              registrant->Received());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RunTimerTest, ARegistrationOfAnotherKindPanicsAndIsNotFiled)
{
    ToRunTimer(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_TIMEOUT, true, true), registrant->GetPid());
    EXPECT_EQ((Strings{"RunTimer-RunTimerRegisterSignal: wrong process"}), panics.Texts());
}

TEST_F(RunTimerTest, StampsFollow4094With1AndAConflictIsReported)
{
    // 4094 is the last stamp. The next one is 1 and not 0, because 0 stands for no current stamp.
    EXPECT_EQ("RA 00000 ~ASMP 4094", Ask("~ASMP 4094"));
    RunInBlock(block, [&] {
        SigBase* create = new CreateAnalysisStampSignal();
        OSUtil::Send(create, runTimer->GetPid());
        // The reply comes to the process that sent the request, so sending and receiving share one
        // block call. A failed ASSERT leaves only the lambda; the checks after it still run.
        SignalHandle<CreateAnalysisStampSignal> answer = ReceiveSignal<CreateAnalysisStampSignal>(5000);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(1, answer->getStamp());
        OSUtil::Send(new SetAnalysisStampSignal(5, 0, false), runTimer->GetPid());
        SignalHandle<SetAnalysisStampSignal> set = ReceiveSignal<SetAnalysisStampSignal>(5000);
        ASSERT_NE(nullptr, set);
    });
    // The conflicting stamp 5 is not taken over. The request still comes back, and the event names
    // the refused value.
    EXPECT_EQ(1, runTimer->getCurrentStamp());
    EXPECT_EQ((Strings{"E11001:5:0"}), outputs.Events());
    EXPECT_EQ((std::vector<int32_t>{1}), outputs.Triggers());
    // The clear comes back once the next stamp is published.
    RunInBlock(block, [&] {
        OSUtil::Send(new ClearAnalysisStampSignal(1), runTimer->GetPid());
        SignalHandle<ClearAnalysisStampSignal> cleared = ReceiveSignal<ClearAnalysisStampSignal>(5000);
        EXPECT_NE(nullptr, cleared);
    });
    EXPECT_EQ(0, runTimer->getCurrentStamp());
    // Clearing resets the current stamp but not the last one used, so numbering goes on from 1.
    EXPECT_EQ("RA 00000 ~ASMP 1", Ask("~ASMP?"));
}

TEST_F(RunTimerTest, IdsAndStampsSurviveARestartOfTheCore)
{
    // Must exist before the core starts again and outlive both restarts, since the second core
    // reads back what the first one stored.
    MemoryNvStore store;
    EndCore();
    StartCore();
    EXPECT_EQ("RA 00000 ~ANID 41", Ask("~ANID 41"));
    EXPECT_EQ("RA 00000 ~BTID 7", Ask("~BTID 7"));
    EXPECT_EQ("RA 00000 ~ASMP 4093", Ask("~ASMP 4093"));
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EndCore();
    StartCore();
    // The analysis start took the id from 41 to 42 and the run start set the run id to 1. The
    // batch id and the stamp are unchanged, as this start creates no stamp.
    EXPECT_EQ("RA 00000 ~ANID 42", Ask("~ANID?"));
    EXPECT_EQ("RA 00000 ~BTID 7", Ask("~BTID?"));
    EXPECT_EQ("RA 00000 ~RUID 1", Ask("~RUID?"));
    EXPECT_EQ("RA 00000 ~ASMP 4093", Ask("~ASMP?"));
    ToRunTimer(new RemoteStartSignal());
    ToRunTimer(new EventSignal('I', 43, 0, 0, false));
    ToRunTimer(new RemoteStartSignal());
    // The first remote start came before the enable and used no stamp; otherwise the second would
    // already have wrapped from 4094 to 1.
    EXPECT_EQ(4094, runTimer->getCurrentStamp());
}

// An id advances by one at each analysis or run start, and one that would reach 2147483647 becomes 1: so
// does 2147483647 itself, which a controller may set.
TEST_F(RunTimerTest, IdsAdvanceByOneAndFromTheirLastTwoValuesTo1)
{
    const struct
    {
        const char* set;
        const char* next;
    } cases[] = {
        {"5", "6"},
        {"2147483645", "2147483646"},
        {"2147483646", "1"},
        {"2147483647", "1"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.set);
        for (const std::string id : {"~ANID", "~RUID"})
            EXPECT_EQ("RA 00000 " + id + " " + each.set, Ask(id + " " + each.set));
        StartAnalysis();
        EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
        EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
        // Both the run and the analysis must be ended, or the next case could not start new ones
        // and its ids would not advance.
        ToRunTimer(new ClockASPSignal(false, ClockASPSignal::KIND_ANALYSIS));
        for (const std::string id : {"~ANID", "~RUID"})
            EXPECT_EQ("RA 00000 " + id + " " + each.next, Ask(id + "?"));
    }
}

TEST_F(RunTimerTest, AbortStopsEverythingAndSuppressesTheRunCommandsUntilItEnds)
{
    StartAnalysis();
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    ToRunTimer(new MoccaAbortSignal(true));
    EXPECT_FALSE(runTimer->runIsActive());
    EXPECT_FALSE(runTimer->analysisIsActive());
    StartAnalysis();
    // During the abort RUNL is answered with 00000 although no run starts, so the reply code alone
    // does not prove a start.
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_FALSE(runTimer->runIsActive());
    ToRunTimer(new MoccaAbortSignal(false));
    // No new analysis start is needed: the one sent during the abort counts, since RUNL would
    // otherwise be refused with 502.
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    EXPECT_TRUE(runTimer->runIsActive());
}

TEST_F(RunTimerTest, ARemoteStartNeedsTheEnableAndNoRunningRun)
{
    ToRunTimer(new RemoteStartSignal());
    EXPECT_EQ((std::vector<int32_t>{33}), outputs.Triggers());
    EventSignal* enable = new EventSignal('I', 43, 0, 0, false);
    ToRunTimer(enable);
    ToRunTimer(new RemoteStartSignal());
    EXPECT_TRUE(runTimer->analysisIsActive());
    EXPECT_TRUE(runTimer->runIsActive());
    EXPECT_NE(0, runTimer->getCurrentStamp());
    EXPECT_TRUE(WaitUntil([&] { return handshake->Count("RemoteStartSignal") == 1; }));
    ToRunTimer(new RemoteStartSignal());
    // Each refused remote start gives 33: the first for the missing enable, the last because a run
    // is active. The accepted one between them gives 29.
    EXPECT_EQ((std::vector<int32_t>{33, 29, 33}), outputs.Triggers());
}

TEST(RunTimerUnitsTest, MinutesAndCounts)
{
    struct Case
    {
        int32_t counts;
        const char* unsignedMinutes;
        const char* signedMinutes;
    };
    // Values are rounded to hundredths: 29 / 6000 = 0.0048 becomes 0.00 and 30 / 6000 = 0.005
    // becomes 0.01. Read as unsigned, -6000 is 4294961296 counts, which gives 715826.88.
    const Case cases[] = {
        {0, "0.00", "0.00"},       {29, "0.00", "0.00"},        {30, "0.01", "0.01"},
        {6000, "1.00", "1.00"},    {-6000, "715826.88", "-1.00"}, {-96, "715827.87", "-0.02"},
        {-3000, "715827.38", "-0.50"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.counts);
        EXPECT_STREQ(c.unsignedMinutes, RunTimer::countsToMinutes(static_cast<uint32_t>(c.counts)).toString());
        EXPECT_STREQ(c.signedMinutes, RunTimer::signedCountsToMinutes(c.counts).toString());
    }
    EXPECT_EQ(6000, RunTimer::minutesToCounts(FixedPoint(1, 0, 2)));
    // The whole part 0 cannot carry a sign, so the fraction does: -50 hundredths is -0.50 min, or
    // -3000 counts.
    EXPECT_EQ(-3000, RunTimer::minutesToCounts(FixedPoint(0, -50, 2)));
    EXPECT_EQ(1, RunTimer::nextStamp(4094));
    EXPECT_EQ(1, RunTimer::nextStamp(0));
    EXPECT_EQ(4094, RunTimer::nextStamp(4093));
}

// The static accessors have no object to ask. Code in a block without a run timer can still call
// them and gets the values of an idle timer.
TEST(RunTimerAccessorsTest, ABlockWithoutARunTimerReadsZeroAndFalse)
{
    EXPECT_EQ(0u, RunTimer::getRunTimeMs());
    EXPECT_EQ(0.0, RunTimer::getRunTimeSec());
    EXPECT_FALSE(RunTimer::isRunActive());
    EXPECT_FALSE(RunTimer::isRunTimeActive());
}
}  // namespace
