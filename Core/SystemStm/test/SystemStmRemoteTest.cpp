/*
 * Drives a SystemStmBlock with host commands and numbered triggers and checks the remote-control
 * behaviour through conditions, state names, host events, completions and the events sent to
 * "QTNProcess". Conditions and states are read straight after the call that changes them, while
 * internal events and completions that are expected are waited for first. Each test builds its own
 * core, so no configuration carries over. Apart from the parameterised one, the tests fire
 * START_UP_DONE before they send a remote command.
 */
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32_t STRT = 10904;
constexpr int32_t RUN = 10916;
constexpr int32_t REMC = 18400;
constexpr int32_t REMO_STRT = 11529;
constexpr int32_t REMO_STOP = 11525;
constexpr int32_t REMO_STCO = 11527;
constexpr int32_t REMO_PREP = 11526;
constexpr int32_t START_UP_DONE = 4;

using Numbers = std::vector<int32_t>;

// One argument of REMC with the condition and the state it must lead to. The condition is 85 minus
// the value: -1 gives 86 and 4 gives 81.
struct ConfigurationCase
{
    int32_t value;
    int32_t condition;
    const char* state;
};

class SystemStmRemoteConfigurationTest : public ::testing::TestWithParam<ConfigurationCase>
{};

TEST_P(SystemStmRemoteConfigurationTest, EachValueSetsItsConditionAloneAndSelectsItsState)
{
    const ConfigurationCase& configuration = GetParam();
    SystemStmBlock core;
    // Starting from value 4 sets condition 81 first, so the loop below also shows that a later
    // value clears the condition of the earlier one.
    core.command(REMC, {4});
    core.command(REMC, {configuration.value});
    for (int32_t condition = 81; condition <= 86; ++condition)
        EXPECT_EQ(condition == configuration.condition, core.condition(condition)) << condition;
    EXPECT_EQ(configuration.state, core.state("Remc"));
}

INSTANTIATE_TEST_SUITE_P(Values, SystemStmRemoteConfigurationTest,
                         ::testing::Values(ConfigurationCase{-1, 86, "Auto"}, ConfigurationCase{0, 85, "NoPulses"},
                                           ConfigurationCase{1, 84, "StopPulse"}, ConfigurationCase{2, 83, "StrqPulse"},
                                           ConfigurationCase{3, 82, "StartCosy"},
                                           ConfigurationCase{4, 81, "ContrEvent"}),
                         [](const ::testing::TestParamInfo<ConfigurationCase>& info) {
                             // The state names become the test name suffixes, so they must stay
                             // unique and contain only characters GoogleTest accepts in a name.
                             return std::string(info.param.state);
                         });

// "QTNProcess" has been given count events; answers them.
Numbers remoteLine(const SystemStmBlock& core, size_t count)
{
    // A time-out is only recorded as a failure, and the caller goes on with the events that did
    // arrive; ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(core.waitForInternalEvents("QTNProcess", count));
    return core.internalEvents("QTNProcess");
}

TEST(SystemStmRemoteTest, TheOutputsFollowTheModuleOnceTheStartUpIsOver)
{
    SystemStmBlock core;
    EXPECT_TRUE(core.internalEvents("QTNProcess").empty());
    core.fire(START_UP_DONE);
    // Not ready until the host is ready in the same trigger, no force-ready, no shutdown.
    EXPECT_EQ((Numbers{30, 32, 35, 29}), remoteLine(core, 4));
    core.fire(271);
    // Trigger 271 adds a fifth event behind the four of the start-up, so waiting for five makes
    // back() the new one.
    EXPECT_EQ(31, remoteLine(core, 5).back());
}

TEST(SystemStmRemoteTest, TheLowLevelOfLineSixClearsItsConditionAndForceReady)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.fire(271);
    // Trigger 269 sets up all that 270 must undo; without these checks the later EXPECT_FALSE
    // lines could pass on conditions that were never set.
    core.fire(269);
    EXPECT_TRUE(core.condition(95));
    EXPECT_TRUE(core.condition(96));
    EXPECT_EQ("RemWait", core.state("RemWaitMachine"));
    EXPECT_TRUE(core.condition(28));
    core.fire(270);
    EXPECT_FALSE(core.condition(95));
    EXPECT_FALSE(core.condition(96));
    EXPECT_EQ("RemNoWait", core.state("RemWaitMachine"));
    EXPECT_FALSE(core.condition(28));
}

TEST(SystemStmRemoteTest, WithStartRequestPulsesAStartOnlyGivesThePulse)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.command(REMC, {2});
    const SystemStmBlock::Reply reply = core.command(STRT);
    // The start is acknowledged with 1 although condition 29 stays false, so the acknowledgement
    // alone does not show that a run began.
    EXPECT_EQ(1, reply.ack);
    EXPECT_FALSE(core.condition(29));
    // The outputs come in order: once the pulse is there, it is the last.
    ASSERT_TRUE(core.waitForInternalEvent("QTNProcess", 36));
    EXPECT_EQ(36, core.internalEvents("QTNProcess").back());
}

TEST(SystemStmRemoteTest, AControllerEventStartsWithStartCosyUnlessInError)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.command(REMC, {3});
    core.fire(1);
    // The error's abort ends; the error stays and no filter refuses a start.
    for (int32_t trigger : {23, 24, 92})
        core.fire(trigger);
    // Both states are checked before trigger 79, so that the missing start can be put down to the
    // error and not to the filter.
    EXPECT_EQ("Error", core.state("ErrorMachine"));
    EXPECT_EQ("FilterIdle", core.state("Filter"));
    core.fire(79);
    EXPECT_FALSE(core.condition(29));

    // The counterpart without trigger 1: the same configuration and the same trigger 79 now set
    // condition 29, which proves that the trigger can start a run at all.
    SystemStmBlock idle;
    idle.fire(START_UP_DONE);
    idle.command(REMC, {3});
    idle.fire(79);
    EXPECT_TRUE(idle.condition(29));
}

TEST(SystemStmRemoteTest, AControllerEventIsReportedWithContrEvent)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.command(REMC, {4});
    // Taken after the configuration, so that the comparison covers only the host events caused by
    // trigger 79.
    const size_t before = core.hostEventCount();
    core.fire(79);
    EXPECT_EQ((std::vector<std::string>{"V 161 0"}), core.hostEvents(before));
    EXPECT_FALSE(core.condition(29));
}

TEST(SystemStmRemoteTest, WithoutPulsesStopAndPrepareDoNothing)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.command(REMC, {0});
    // Waiting for the four start-up events keeps late ones out of the part compared at the end.
    const size_t before = remoteLine(core, 4).size();
    core.command(REMO_STOP);
    core.command(REMO_PREP);
    core.command(REMO_STCO);
    // Value 1 replaces value 0 here, and the same two commands that were silent before now give 39
    // and 37.
    core.command(REMC, {1});
    core.command(REMO_STCO);
    core.command(REMO_PREP);
    // Only the stop pulse of "REMO:STCO" with "StopPulse" and the prepare pulse get out.
    const Numbers line = remoteLine(core, before + 2);
    // The whole tail is compared, so a pulse from the three commands sent under value 0 would show
    // up ahead of 39 and fail the test.
    EXPECT_EQ((Numbers{39, 37}), Numbers(line.begin() + static_cast<std::ptrdiff_t>(before), line.end()));
}

TEST(SystemStmRemoteTest, ARemoteStartPulseCompletesWhenTheRunStartsAndIsRefusedDuringARun)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    // The 41 given here is the number that must come back in completions(); until then condition
    // 149 marks the start as pending.
    core.command(REMO_STRT, {}, 0, 41);
    EXPECT_TRUE(core.condition(149));
    EXPECT_TRUE(core.completions().empty());
    core.command(RUN);
    EXPECT_FALSE(core.condition(149));
    ASSERT_TRUE(core.waitForCompletions(1));
    EXPECT_EQ((Numbers{41}), core.completions());
    EXPECT_TRUE(core.waitForInternalEvent("QTNProcess", 38));

    const size_t triggers = core.controller().getTriggers().size();
    core.command(REMO_STRT);
    EXPECT_FALSE(core.condition(149));
    // The refused start still fires exactly one trigger, so the command does reach the controller,
    // yet condition 149 stays false.
    EXPECT_EQ(triggers + 1, core.controller().getTriggers().size());
}
}  // namespace
