/*
 * Checks start-up, analysis starts, runs and post-runs by driving a SystemStmBlock with triggers
 * and host commands and reading back states, conditions, events and completions. Conditions,
 * states and host events are read straight after a step, while internal events and completions are
 * waited for first because they can arrive later. Each block starts in the start-up state, so most
 * tests first fire START_UP_DONE. Conditions, triggers and events are numbered separately:
 * condition 1 and trigger 1 are different things.
 */
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t STRT = 10904;
constexpr int32_t STRS = 10959;
constexpr int32_t RUN = 10916;
constexpr int32_t RPST = 10917;
constexpr int32_t STAT = 11624;
// A trigger for fire(), unlike the numbers above, which are tokens for command().
constexpr int32_t START_UP_DONE = 4;

using Events = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

TEST(SystemStmAnalysisTest, RightAfterStartUpTheStatusIsPreRunStartUpNoErrorNotReadyNoTest)
{
    SystemStmBlock core;
    // The five outputs follow the order in the test's name: 0 pre-run, 3 start-up, 0 no error, 1
    // not ready, 0 no test. The other status checks read the same way.
    EXPECT_EQ((Numbers{0, 3, 0, 1, 0}), core.command(STAT, {}, 5).outputs);
    for (int32_t condition : {1, 73, 80})
        EXPECT_TRUE(core.condition(condition)) << condition;
    const std::pair<const char*, const char*> startUpStates[] = {
        {"StartUp", "StartUp"},
        {"AnalysisMachine", "AnalysisStartup"},
        {"ErrorMachine", "ErrorStartUp"},
        {"Filter", "FilterStartup"},
        {"HostReadyMachine", "HostNotReady"},
        {"LED", "LEDIDNDone"},
        {"RemReadyMachine", "RemReadyMachineStartup"},
        {"RemShutdownMachine", "RemShutdownMachineStartup"},
        {"PermanentErrorMachine", "NoPermanentError"},
        {"Remc", "Auto"},
    };
    for (const auto& [machine, state] : startUpStates)
        EXPECT_EQ(state, core.state(machine)) << machine;
}

TEST(SystemStmAnalysisTest, TheEndOfTheStartUpReportsAndEnablesRemoteStarts)
{
    SystemStmBlock core;
    // Taken before the trigger, so that hostEvents(before) leaves out whatever the block reported
    // while it was set up.
    const size_t before = core.hostEventCount();
    core.fire(START_UP_DONE);
    EXPECT_FALSE(core.condition(1));
    EXPECT_EQ("StartUpDone", core.state("StartUp"));
    EXPECT_EQ("NoAnalysis", core.state("AnalysisMachine"));
    EXPECT_EQ("NoError", core.state("ErrorMachine"));
    EXPECT_EQ("FilterIdle", core.state("Filter"));
    EXPECT_EQ("HostReady", core.state("HostReadyMachine"));
    EXPECT_FALSE(core.condition(73));
    EXPECT_FALSE(core.condition(80));
    const Events events = core.hostEvents(before);
    // Searches instead of comparing the whole list, because the end of the start-up may report
    // other events too.
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "C 10 0"));
    ASSERT_TRUE(core.waitForInternalEvents("RunTimer", 1));
    EXPECT_EQ((Numbers{43}), core.internalEvents("RunTimer"));
    EXPECT_EQ((Numbers{0, 0, 0, 0, 0}), core.command(STAT, {}, 5).outputs);
}

TEST(SystemStmAnalysisTest, AStartIsTakenOnlyWhileFiltersAndAnalysisFilterAreIdle)
{
    SystemStmBlock core;
    // Before the end of the start-up "FilterStartup" refuses nothing and takes nothing.
    SystemStmBlock::Reply reply = core.command(STRT);
    EXPECT_FALSE(core.condition(29));
    core.fire(START_UP_DONE);

    // The last argument tags the command. completions() returns the tags of finished commands,
    // here 11 and later 12 twice.
    reply = core.command(STRT, {}, 0, 11);
    EXPECT_EQ(1, reply.ack);
    EXPECT_EQ(0, reply.replyCode);
    EXPECT_TRUE(core.condition(29));
    EXPECT_EQ("AnalysisPending", core.state("AnalysisMachine"));
    EXPECT_EQ("FilterAnalysis", core.state("AnaFilter"));
    ASSERT_TRUE(core.waitForInternalEvents("MoccaMessageHandler", 1));
    EXPECT_EQ(3, core.internalEvents("MoccaMessageHandler").front());

    // With an analysis pending, both starts are still acknowledged, but with reply 704 and one
    // event. They join the waiting commands instead of being refused, which is why their tags show
    // up among the completions.
    for (int32_t token : {STRT, STRS})
    {
        const size_t before = core.hostEventCount();
        reply = core.command(token, {}, 0, 12);
        EXPECT_EQ(1, reply.ack);
        EXPECT_EQ(704, reply.replyCode);
        EXPECT_EQ((Events{"V 154 0"}), core.hostEvents(before));
    }
    EXPECT_TRUE(core.completions().empty());

    // The handshake runs the analysis and ends it: every start waiting completes at "NoAnalysis".
    core.fire(18);
    // Trigger 18 takes the machine from "AnalysisPending" to "Analysis" and 22 back to
    // "NoAnalysis". Nothing may complete before that last step.
    EXPECT_EQ("Analysis", core.state("AnalysisMachine"));
    core.fire(22);
    EXPECT_EQ("NoAnalysis", core.state("AnalysisMachine"));
    ASSERT_TRUE(core.waitForCompletions(3));
    EXPECT_EQ((Numbers{11, 12, 12}), core.completions());
}

TEST(SystemStmAnalysisTest, ASingleStartTellsTheHandshakeAndCompletesAtNoAnalysis)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    const SystemStmBlock::Reply reply = core.command(STRS, {}, 0, 21);
    EXPECT_EQ(1, reply.ack);
    EXPECT_EQ(0, reply.replyCode);
    ASSERT_TRUE(core.waitForInternalEvents("MoccaMessageHandler", 1));
    // A single start sends 4 to the handshake where a plain start sends 3; otherwise both go
    // through the same triggers.
    EXPECT_EQ(4, core.internalEvents("MoccaMessageHandler").front());
    core.fire(18);
    EXPECT_TRUE(core.condition(30));
    core.fire(22);
    ASSERT_TRUE(core.waitForCompletions(1));
    EXPECT_EQ((Numbers{21}), core.completions());
}

// The start requests of another core's handshake (14 a start, 15 a single start) are joined only once
// start-up is done; before, the handshake is told to abort and that its abort is done.
TEST(SystemStmAnalysisTest, AnotherCoresStartRequestIsJoinedOnlyAfterTheStartUp)
{
    const struct
    {
        int32_t trigger;
        bool startUpDone;
        Numbers handshake;
    } cases[] = {
        {14, false, {12, 13}},
        {15, false, {12, 13}},
        {14, true, {5}},
        {15, true, {5}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(::testing::Message() << "trigger " << each.trigger << (each.startUpDone ? " after" : " in") << " start-up");
        SystemStmBlock core;
        if (each.startUpDone)
            core.fire(START_UP_DONE);
        core.fire(each.trigger);
        // Waits for as many events as the case expects, two during start-up and one after it,
        // before the lists are compared.
        ASSERT_TRUE(core.waitForInternalEvents("MoccaMessageHandler", each.handshake.size()));
        EXPECT_EQ(each.handshake, core.internalEvents("MoccaMessageHandler"));
        // Condition 29 marks the start as taken, so it must be set in exactly the cases fired
        // after start-up.
        EXPECT_EQ(each.startUpDone, core.condition(29));
    }
}

TEST(SystemStmAnalysisTest, RunCompletesAtPreRunAndPostRunAtItsEnd)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.command(RUN, {}, 0, 31);
    EXPECT_TRUE(core.condition(37));
    EXPECT_TRUE(core.condition(32));
    EXPECT_EQ("StatRun", core.state("StatusRun"));
    EXPECT_EQ((Numbers{1, 1, 0, 0, 0}), core.command(STAT, {}, 5).outputs);
    // The run timer ends the run of a remote analysis: the post-run starts.
    core.fire(30);
    EXPECT_FALSE(core.condition(37));
    EXPECT_TRUE(core.condition(38));
    EXPECT_EQ("StatPostrun", core.state("StatusRun"));
    ASSERT_TRUE(core.waitForInternalEvents("RunTimer", 2));
    // 43 is left from the end of the start-up; only 11 belongs to the end of the run.
    EXPECT_EQ((Numbers{43, 11}), core.internalEvents("RunTimer"));
    // The run command stays open through the post-run, because it completes at pre-run and not
    // when the run ends.
    EXPECT_TRUE(core.completions().empty());

    core.command(RPST, {}, 0, 32);
    // Trigger 32 ends the post-run and brings back "StatPrerun", which releases both waiting
    // commands, the older one, 31, first.
    core.fire(32);
    EXPECT_EQ("StatPrerun", core.state("StatusRun"));
    EXPECT_EQ("StatPostrunInactive", core.state("StatusForActivePostRun"));
    ASSERT_TRUE(core.waitForCompletions(2));
    EXPECT_EQ((Numbers{31, 32}), core.completions());
}

TEST(SystemStmAnalysisTest, RunDuringAnErrorAbortsWithoutARun)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.fire(1);
    EXPECT_EQ("Error", core.state("ErrorMachine"));
    core.command(RUN);
    // The run rules need "NoError" or "FilterAnalysis"; the error's rule aborts.
    EXPECT_FALSE(core.condition(37));
    EXPECT_EQ("Abort", core.state("Abort"));
    // The same five conditions that an "ABRT" command raises.
    for (int32_t condition : {98, 97, 47, 48, 23})
        EXPECT_TRUE(core.condition(condition)) << condition;
}
}  // namespace
