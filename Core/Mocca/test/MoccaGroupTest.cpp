/*
 * Runs a whole MoccaGroup with a real Parser and checks it from outside, through command answers,
 * recorded triggers and events, and panic texts. The fixture starts a fresh core for each test.
 * Tests send command lines or event signals into the core's block and play the clock themselves,
 * one 100 ms signal at a time. Signals are handled asynchronously, so the helpers finish with a
 * query whose answer shows that the earlier signals are done. Recorded outputs pile up until
 * cleared, which matters wherever a test waits for the same trigger twice.
 */
#include "AnalysisRepeater.h"
#include "MoccaGroup.h"
#include "MoccaProcess.h"
#include "MoccaTestSupport.h"
#include "RepetitiveNotificationAdminProcess.h"
#include "RunTimerRegisterSignal.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// A dynamic core's run coordination as its main makes it: the group in a block with a Parser, the
// event controller's stand-in and a registrant, through the INIT phases 1 to 6; the Mocca process's
// 100 ms ticks come from the test.
class MoccaGroupTest : public ::testing::Test
{
protected:
    // Both only forward, so that a test can also end and restart the core in its middle, as the
    // statistics test does.
    void SetUp() override { StartCore(); }
    void TearDown() override { EndCore(); }

    void StartCore()
    {
        block = OSUtil::CreateBlock("MoccaGroupBlock", 0, "", true);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("MoccaGroupCore");
            initSignal = new InitSignal(block, 0);
            // The init signal is set before the first process is made and withdrawn only after the
            // group exists, so every constructor in between runs with it set.
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            eventController = std::make_unique<RecordingEventController>(outputs);
            registrant = std::make_unique<StandInProcess>("MoccaGroupRegistrant");
            listUnit = std::make_unique<StandInListUnit>();
            parser->Start();
            listUnit->Start();
            eventController->Start();
            registrant->Start();
            group = std::make_unique<MoccaGroup>(true);
            AppProcess::SetInitSignal(nullptr);
            runInitPhase(1, initSignal);
            static const SyntaxTableEntry parameters[] = {
                {"TOUT <inout:Fixed_2>", 10912, "MoccaProcess", nullptr, 0x8},
                {"ACT:TOUT? <out:Fixed_2>", 10914, "MoccaProcess", nullptr, 0x1},
                {"MAIN <inout:Int_-32k_32k>", 10945, "MoccaProcess", nullptr, 0x4},
                {"ACT:MAIN? <out:Int_-32k_32k>", 10947, "MoccaProcess", nullptr, 0x1},
            };
            // The count must match the rows of the table. The registration sits between phase 1
            // and phase 2, as in the handshake's own fixture.
            Parser::registerSyntaxList(4, parameters);
            for (int32_t phase = 2; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void EndCore()
    {
        RunInBlock(block, [&] { group.reset(); });
        listUnit.reset();
        registrant.reset();
        // It leaves the block's map from the block.
        RunInBlock(block, [&] { eventController.reset(); });
        parser.reset();
        if (initSignal != nullptr)
            initSignal->free();
        // The signal is a raw pointer released by hand; null records that until the next StartCore
        // makes a new one.
        initSignal = nullptr;
        core.reset();
        OSUtil::KillBlock(block);
    }

    // An answer reads "RA", a five-digit reply code and the text: 00000 for an accepted command,
    // 00502 for one refused in its present state or range.
    std::string Ask(const std::string& line) { return AskInBlock(block, line); }
    // n ticks of 100 ms of the Mocca process, handled when it returns.
    void Ticks(int n)
    {
        const int32_t pid = group->getMoccaProcess()->GetPid();
        for (int i = 0; i < n; ++i)
            OSUtil::Send(new TimeOverSignal(0, nullptr, 100, 0), pid);
        // Only the round trip matters here, not the answer: the query is sent after the ticks, so
        // its reply comes once they are handled.
        Ask("ACT:ATON?");
    }
    void Event(int32_t number)
    {
        RunInBlock(block, [&] {
            OSUtil::Send(new EventSignal('I', number, 0, 0, false), group->getMoccaProcess()->GetPid());
        });
        Ask("ACT:ATON?");
    }
    // The ticks until the trigger is sent, at most limit.
    int TicksUntilTrigger(int32_t trigger, int limit)
    {
        for (int tick = 1; tick <= limit; ++tick)
        {
            Ticks(1);
            for (int32_t each : outputs.Triggers())
                if (each == trigger)
                    return tick;
        }
        return -1;
    }
    int TicksUntilEvent(const std::string& event, int limit)
    {
        for (int tick = 1; tick <= limit; ++tick)
        {
            Ticks(1);
            for (const std::string& each : outputs.Events())
                if (each == event)
                    return tick;
        }
        return -1;
    }

    PanicRecorder panics;
    // Declared before the event controller, which holds on to it, and therefore destroyed after
    // it.
    MoccaOutputs outputs;
    ManualTimers timers;
    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<RecordingEventController> eventController;
    std::unique_ptr<StandInProcess> registrant;
    std::unique_ptr<StandInListUnit> listUnit;
    std::unique_ptr<MoccaGroup> group;
};

TEST_F(MoccaGroupTest, TheGroupStartsEveryProcessAndTheRunTimerTicks)
{
    // The phases above passed every process of the group: each one runs.
    EXPECT_TRUE(group->getRunTimer()->ticksEnabled());
    EXPECT_EQ(AppIntProcessBase::STATE_RUNNING, group->getRunTimer()->getState());
    EXPECT_EQ("RA 00000 ACT:ATIM 0.00", Ask("ACT:ATIM?"));
    // The handshake runs: "STRS" goes through the event controller's token action.
    EXPECT_EQ("RA 00000 STRS ", Ask("STRS"));
    EXPECT_EQ(1, eventController->commands);
    EXPECT_EQ("RA 00000 TARP:STOP", Ask("TARP:STOP"));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(MoccaGroupTest, WithoutASequencerTheMainListCannotBeShown)
{
    EXPECT_EQ("RA 00000 MAIN 5", Ask("MAIN 5"));
    EXPECT_EQ("RA 00502 ACT:MAIN ", Ask("ACT:MAIN?"));
}

TEST_F(MoccaGroupTest, ASwitchOnTimeTooFarAheadIsRefusedAndAPastOneCancels)
{
    const int64_t now = OSUtil::GetTime();
    // The two extra seconds keep the time beyond the limit even if the clock moves on before the
    // command is handled.
    EXPECT_EQ("RA 00502 ATON", Ask("ATON " + std::to_string(now + 26843544 + 2)).substr(0, 13));
    const std::string accepted = Ask("ATON " + std::to_string(now + 26843540));
    EXPECT_EQ("RA 00000 ATON", accepted.substr(0, 13));
    const std::string remaining = Ask("ACT:ATON?");
    // Eighteen characters of head and six digits are compared. The last two digits are left out,
    // so 26843540 may have run down to 26843500 without failing the test.
    EXPECT_EQ("RA 00000 ACT:ATON 268435", remaining.substr(0, 24)) << remaining;
    EXPECT_EQ("RA 00000 ATON", Ask("ATON " + std::to_string(now - 5)).substr(0, 13));
    EXPECT_EQ("RA 00000 ACT:ATON 0", Ask("ACT:ATON?"));
}

TEST_F(MoccaGroupTest, TheSwitchOnTriggerComesOnTheTickThatFindsAtMostTenCountsLeft)
{
    const int64_t now = OSUtil::GetTime();
    EXPECT_EQ("RA 00000 ATON", Ask("ATON " + std::to_string(now + 2)).substr(0, 13));
    const std::string remaining = Ask("ACT:ATON?");
    const int seconds = std::stoi(remaining.substr(18));
    // The clock may pass a second between reading it and asking, so either value is right. With 2
    // seconds left the trigger is due on tick 20, with 1 on tick 10.
    ASSERT_TRUE(seconds == 1 || seconds == 2) << remaining;
    EXPECT_EQ(seconds * 10, TicksUntilTrigger(276, 30));
}

TEST_F(MoccaGroupTest, TheTimeoutRunsOnlyWithATimeAndNotifiesItsRegistrants)
{
    RunInBlock(block, [&] {
        // Sent in the registrant's name, because the start and stop notifications are expected to
        // arrive there.
        OSUtil::SendAs(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_TIMEOUT, true, true),
                       group->getMoccaProcess()->GetPid(), registrant->GetPid());
    });
    EXPECT_EQ("RA 00000 TOUT 0.00", Ask("TOUT 0.00"));
    Event(19);
    EXPECT_EQ(-1, TicksUntilEvent("E62:0:0", 3));
    EXPECT_EQ("RA 00000 TOUT 0.01", Ask("TOUT 0.01"));
    Event(19);
    EXPECT_EQ("RA 00000 ACT:TOUT 0.01", Ask("ACT:TOUT?"));
    // The time is in minutes: 0.01 is 0.6 s, which makes six ticks of 100 ms.
    EXPECT_EQ(6, TicksUntilEvent("E62:0:0", 10));
    EXPECT_TRUE(WaitUntil([&] {
        return registrant->Received() == Strings{"RunTimerTimeoutStartSignal", "RunTimerTimeoutStopSignal"};
    }));
}

TEST_F(MoccaGroupTest, WatchdogAndDelaysExpireAfterTheirTimes)
{
    Event(20);
    EXPECT_EQ(100, TicksUntilEvent("E11002:0:0", 120));
    EXPECT_EQ((std::vector<int32_t>{1}), outputs.Triggers());
    // Without this the trigger 1 of the first expiry would be found again below.
    outputs.Clear();
    Event(20);
    Ticks(50);
    Event(21);
    // Event 21 came after 50 ticks; another 60 go past the 100 at which the watchdog would have
    // expired.
    EXPECT_EQ(-1, TicksUntilTrigger(1, 60));
    Event(22);
    // This delay is 1.5 s, 15 ticks.
    EXPECT_EQ(15, TicksUntilTrigger(38, 20));
    Event(99);
    EXPECT_EQ((Strings{"MoccaProcess::EventSignal"}), panics.Texts());
}

TEST_F(MoccaGroupTest, AbortStopAndResetGoThroughTheEventController)
{
    EXPECT_EQ("RA 00000 ABRT", Ask("ABRT"));
    EXPECT_EQ("RA 00000 STOP", Ask("STOP"));
    EXPECT_EQ(2, eventController->commands);
    EXPECT_EQ((Strings{"V160:0:1", "V160:0:1"}), outputs.Events());
}

TEST_F(MoccaGroupTest, StatisticsCountTheTimeSwitchedOffButNeverATimeBeforeTheLastUpdate)
{
    struct Case
    {
        // Seconds added to the present time to give the record's last update; negative means in
        // the past.
        int64_t lastUpdateOffset;
        uint32_t minimumTotal;
        uint32_t maximumTotal;
    };
    // A power cycle of an hour counts the hour; a last update ahead of the clock counts nothing.
    const Case cases[] = {{-3600, 3700, 3703}, {1000, 101, 101}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lastUpdateOffset);
        MemoryNvStore store;
        // Total, on, analysis, run and count, then the time of the last update. With -3600 the
        // total becomes 100 + 3600 + 1 = 3701, and the range leaves room for passing seconds; the
        // hour goes into the total alone, so on is 51 in both cases.
        const uint32_t record[6] = {100, 50, 20, 10, 3, static_cast<uint32_t>(OSUtil::GetTime() + c.lastUpdateOffset)};
        store.allocate("DaForProSta", 24, NvBlockStore::PERIODIC);
        store.write("DaForProSta", record, sizeof record);
        // The record is written first, since only a core started afterwards can begin with it.
        EndCore();
        StartCore();
        const std::string answer = Ask("ACT:DFPS?");
        unsigned total = 0, on = 0, analysis = 0, run = 0, count = 0;
        ASSERT_EQ(5, std::sscanf(answer.c_str(), "RA 00000 ACT:DFPS %u,%u,%u,%u,%u", &total, &on, &analysis, &run, &count))
            << answer;
        EXPECT_GE(total, c.minimumTotal);
        EXPECT_LE(total, c.maximumTotal);
        EXPECT_EQ(51u, on);
        EXPECT_EQ(3u, count);
        EXPECT_EQ("RA 00000 DFPS:RSET", Ask("DFPS:RSET"));
        // A reset does not leave zeros: total and on stand at 1, as each also gained 1 at the
        // restart.
        EXPECT_EQ("RA 00000 ACT:DFPS 1,1,0,0,0", Ask("ACT:DFPS?"));
    }
}

TEST_F(MoccaGroupTest, TheAnalysisStampOfTheBlockFollowsTheRunTimer)
{
    // These static calls work on the Mocca process of the caller's block, so they have to run
    // inside it.
    RunInBlock(block, [&] {
        EXPECT_EQ(0, MoccaProcess::getCurrentAnalysisStamp());
        MoccaProcess::activatePendingAnalysisStamp();
        EXPECT_EQ(1, MoccaProcess::getCurrentAnalysisStamp());
        EXPECT_TRUE(MoccaProcess::isCurrentAnalysisStamp(1));
        EXPECT_FALSE(MoccaProcess::isCurrentAnalysisStamp(0));
        MoccaProcess::clearAnalysisStamp();
        EXPECT_EQ(0, MoccaProcess::getCurrentAnalysisStamp());
        MoccaProcess::setModuleCount(3);
        EXPECT_EQ(3, MoccaProcess::getModuleCount());
    });
    EXPECT_EQ(0, MoccaProcess::getModuleCount());  // the test's own block has no Mocca process
}
}  // namespace
