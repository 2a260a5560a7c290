/*
 * Checks the indications around the analysis: LED, batch, fans, cover, identify pulse, test mode,
 * method emulation and USB storage. Each test ends the start-up first, then fires triggers or
 * sends a command and compares the resulting states, conditions and host events. The controller's
 * trigger list shows which triggers a command or rule set off in turn. LED events reach their
 * handler later and are waited for.
 */
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int32_t BAT = 10927;
constexpr int32_t START_UP_DONE = 4;

using Events = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

bool contains(const Events& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

TEST(SystemStmIndicationsTest, BatchFollowsTheBatchCommandAndLightsTheGreenLed)
{
    SystemStmBlock core;
    // Yellow while the host is not ready yet, then off.
    core.fire(START_UP_DONE);
    ASSERT_TRUE(core.waitForInternalEvents("LEDHandler", 2));
    EXPECT_EQ((Numbers{26, 24}), core.internalEvents("LEDHandler"));

    // The rows depend on their order: the second switches off the batch that the first switched
    // on. Argument 1 must fire trigger 97 and argument 0 trigger 98.
    const struct
    {
        int32_t argument;
        int32_t trigger;
        bool batch;
        const char* event;
    } cases[] = {{1, 97, true, "S 136 0"}, {0, 98, false, "S 137 0"}};
    for (const auto& step : cases)
    {
        const size_t before = core.hostEventCount();
        core.command(BAT, {step.argument});
        EXPECT_EQ(step.trigger, core.controller().getTriggers().back());
        EXPECT_EQ(step.batch, core.condition(74));
        EXPECT_EQ((Events{step.event}), core.hostEvents(before));
    }
    ASSERT_TRUE(core.waitForInternalEvents("LEDHandler", 4));
    // The whole history in order: 26 and 24 come from the start-up, 25 is green for the batch, and
    // 24 turns the LED off again.
    EXPECT_EQ((Numbers{26, 24, 25, 24}), core.internalEvents("LEDHandler"));

    // No other argument fires a trigger.
    const size_t triggers = core.controller().getTriggers().size();
    core.command(BAT, {2});
    EXPECT_EQ(triggers, core.controller().getTriggers().size());
}

TEST(SystemStmIndicationsTest, AFailedFanIsReportedAndStopsStartsWhileSupervised)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    const size_t before = core.hostEventCount();
    // The fans' failure triggers lie two apart: 230 for fan 0 and 234 for fan 2. The fan's number
    // is also the last part of the host event, "E 68 2".
    core.fire(234);  // fan 2 failed
    EXPECT_EQ("Fan2Error", core.state("Fan2StateMachine"));
    EXPECT_TRUE(contains(core.hostEvents(before), "E 68 2"));
    EXPECT_TRUE(core.condition(16));
    EXPECT_TRUE(core.condition(14));
    EXPECT_EQ("PermanentError", core.state("PermanentErrorMachine"));

    // Trigger 235 reports fan 2 running again, which ends the permanent error without a clear
    // command.
    core.fire(235);
    EXPECT_FALSE(core.condition(16));
    EXPECT_FALSE(core.condition(14));
    EXPECT_EQ("NoPermanentError", core.state("PermanentErrorMachine"));
}

TEST(SystemStmIndicationsTest, WithoutSupervisionAFailedFanOnlyCountsAsNotRunning)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    // Trigger 242 turns the supervision off and has to come before the failure.
    core.fire(242);
    const size_t before = core.hostEventCount();
    core.fire(230);
    EXPECT_EQ("Fan0NoError", core.state("Fan0StateMachine"));
    EXPECT_TRUE(core.condition(16));
    // Condition 14 is the one that leads to "FilterNoFan", so starts stay possible while 16 still
    // shows a fan that is not running.
    EXPECT_FALSE(core.condition(14));
    for (const std::string& event : core.hostEvents(before))
        EXPECT_NE("E 68 0", event);
    EXPECT_NE("FilterNoFan", core.state("Filter"));
}

TEST(SystemStmIndicationsTest, TheCoverOpensAndCloses)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.fire(5);
    EXPECT_EQ("CoverOpen", core.state("Cover"));
    EXPECT_EQ("HostNotReady", core.state("HostReadyMachine"));
    core.fire(6);
    EXPECT_EQ("CoverClosed", core.state("Cover"));
    EXPECT_EQ("HostReady", core.state("HostReadyMachine"));
}

TEST(SystemStmIndicationsTest, TheIdentifyPulseLeavesItsConditionClear)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.fire(84);
    EXPECT_FALSE(core.condition(72));
    const std::vector<int32_t> triggers = core.controller().getTriggers();
    // Stops the test here if the list is too short; size() - 2 is unsigned and would wrap to a
    // huge index.
    ASSERT_GE(triggers.size(), 2u);
    EXPECT_EQ(84, triggers[triggers.size() - 2]);
    // The test fires just 84. That 85 follows it shows the pulse ending itself, which is why
    // condition 72 is clear again.
    EXPECT_EQ(85, triggers.back());
}

TEST(SystemStmIndicationsTest, TestModeShowsInTheStatus)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    const size_t before = core.hostEventCount();
    core.setConditions({50});
    core.fire(3000);
    EXPECT_EQ("Test", core.state("TestMachine"));
    EXPECT_TRUE(contains(core.hostEvents(before), "S 112 0"));
    // Test mode is the last of the five status outputs.
    EXPECT_EQ(1, core.command(11624, {}, 5).outputs.back());
}

TEST(SystemStmIndicationsTest, MethodEmulationIsReportedOnlyOnceAllowed)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    size_t before = core.hostEventCount();
    // Switches emulation on and off before it is allowed; neither step may report anything.
    core.fire(397);
    core.fire(398);
    EXPECT_FALSE(core.condition(203));
    EXPECT_EQ("MethodEmulationNoEvents", core.state("MethodEmulation"));
    for (const std::string& event : core.hostEvents(before))
        EXPECT_TRUE(event != "S 224 0" && event != "S 225 0") << event;

    core.fire(396);
    EXPECT_EQ("MethodEmulationInactive", core.state("MethodEmulation"));
    before = core.hostEventCount();
    core.fire(397);
    core.fire(398);
    // The same two triggers now report, in firing order: "S 225 0" for 397, then "S 224 0" for
    // 398.
    EXPECT_EQ((Events{"S 225 0", "S 224 0"}), core.hostEvents(before));
}

TEST(SystemStmIndicationsTest, OnlyAModuleCoreHasUsbStorage)
{
    for (const int32_t coreType : {4, 6, 7})
    {
        // The core type is fixed when the block is built, so each type needs its own block.
        SystemStmBlock core(coreType);
        core.fire(START_UP_DONE);
        const size_t before = core.hostEventCount();
        core.fire(336);
        // Only type 4 may react to trigger 336; for 6 and 7 the condition stays clear and no event
        // is sent.
        EXPECT_EQ(coreType == 4, core.condition(168)) << coreType;
        EXPECT_EQ(coreType == 4, contains(core.hostEvents(before), "S 10191 0")) << coreType;
        EXPECT_EQ(coreType == 4 ? "USBMounted" : "", core.state("USBMachine")) << coreType;
    }
}
}  // namespace
