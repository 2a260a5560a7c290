/*
 * Checks the state machines that the splitter adds to a core's system definition. Each test builds
 * a simulated event controller holding both definitions, fires triggers by number and compares the
 * resulting machine states, conditions and host events. The first test follows the start-up to its
 * end for each outcome of the valve's initialisation; the second fires the triggers sent while the
 * valve is working.
 */
#include "ActiveSplitterEvents.h"

#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

// The system definition of a core, then the splitter's.
struct SplitterBlock
{
    SplitterBlock() : core([](int32_t pid) { defineActiveSplitterEvents(pid); }, {}) {}

    // Looks through all the triggers handled so far, so it tells that a trigger came but not when;
    // the start-up test therefore asks both before and after the valve's trigger.
    bool fired(int32_t trigger) const
    {
        const std::vector<int32_t> handled = core.controller().getTriggers();
        return std::find(handled.begin(), handled.end(), trigger) != handled.end();
    }

    SystemStmBlock core;
};

TEST(ActiveSplitterEventsTest, TheStartUpEndsWithTrigger4OnceItIsDoneAndTheValveHasLeftItsInitialisation)
{
    const struct
    {
        const char* what;
        int32_t valveTrigger;
        const char* valveState;
        bool permanentError;
    } cases[] = {
        {"the drive answered the first move", 538, "SplitterValvePresent", false},
        {"no valve", 540, "SplitterValveNotPresent", false},
        {"a valve of another part number", 539, "SplitterValveUnsupported", true},
    };
    for (const auto& each : cases)
    {
        // Every case needs a block of its own, since the one before has already finished its
        // start-up.
        SplitterBlock block;
        for (const int32_t condition : {290, 291, 292, 294, 297})
            EXPECT_TRUE(block.core.condition(condition)) << condition;
        EXPECT_EQ("SplitterValveInit", block.core.state("SplitterValveSTM")) << each.what;
        // Trigger 50 alone must not complete the start-up: the splitter's machine still waits for
        // the valve to leave its initialisation, and trigger 4 has to stay away until then.
        block.core.fire(50);
        EXPECT_EQ("ActiveSplitterStartup", block.core.state("ActiveSplitterStartupSTM")) << each.what;
        EXPECT_FALSE(block.fired(4)) << each.what;
        block.core.fire(each.valveTrigger);
        EXPECT_EQ(each.valveState, block.core.state("SplitterValveSTM")) << each.what;
        EXPECT_FALSE(block.core.condition(292)) << each.what;
        EXPECT_EQ("ActiveSplitterStartupDone", block.core.state("ActiveSplitterStartupSTM")) << each.what;
        EXPECT_TRUE(block.fired(4)) << each.what;
        // Only the unsupported valve is a permanent error; a missing valve lets the start-up
        // finish without one.
        EXPECT_EQ(each.permanentError ? "PermanentError" : "NoPermanentError", block.core.state("PermanentErrorMachine"))
            << each.what;
    }
}

TEST(ActiveSplitterEventsTest, TheValvesTriggersSwitchItsMachines)
{
    // All steps share this block, so their order matters: on comes before off and disabled before
    // enabled, which gives the second step of each pair a change to show. Trigger 543 is fired
    // twice, once for each machine it is checked against.
    SplitterBlock block;
    const struct
    {
        int32_t trigger;
        const char* machine;
        const char* state;
    } steps[] = {
        {536, "SplitterSTM", "SplitterOn"},
        {537, "SplitterSTM", "SplitterOff"},
        {542, "SplitterAnalysisSTM", "SplitterAnalysisDisabled"},
        {541, "SplitterAnalysisSTM", "SplitterAnalysisEnabled"},
        {543, "SplitterDriveSTM", "SplitterValveFailed"},
        {543, "PermanentErrorMachine", "PermanentError"},
    };
    for (const auto& step : steps)
    {
        block.core.fire(step.trigger);
        EXPECT_EQ(step.state, block.core.state(step.machine)) << step.trigger;
    }
    // Switching on and off is reported by the splitter machine's state events.
    const std::vector<std::string> events = block.core.hostEvents();
    for (const char* event : {"S 31501 0", "S 31500 0"})
        EXPECT_NE(events.end(), std::find(events.begin(), events.end(), event)) << event << " in " << testing::PrintToString(events);
}
}  // namespace
