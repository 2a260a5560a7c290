#include "TorvilanEvents.h"

#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

constexpr int32_t TOKEN_PPMP = 22804;
constexpr int32_t TOKEN_AINI = 22801;
constexpr int32_t TOKEN_PPMP_QUERY = 22808;
constexpr int32_t TOKEN_WPMP = 22810;
constexpr int32_t PUMP_PRESENT = 535;
constexpr int32_t INIT_DONE = 539;
constexpr int32_t PURGE_CHECK = 544;
constexpr int32_t LEAK_CONDITION = 5;
constexpr int32_t SENSOR_PENDING = 320;

// The system definition of a core, then the module's, with stand-ins for the pump, the valve and the main.
struct ModuleBlock
{
    ModuleBlock() : core([](int32_t pid) { defineTorvilanEvents(pid); }, {"PurgePump", "TorvilanSSV", "TorvilanMain"}) {}

    // The tests below fix the values: 5 until the pump is present, 0 off, 1 on, 2 initialising, 3
    // purging, 4 locked by a partner. A reply without an output makes at() throw, which fails the
    // test.
    int32_t rank() { return core.command(TOKEN_PPMP_QUERY, {}, 1).outputs.at(0); }
    bool fired(int32_t trigger) const
    {
        const std::vector<int32_t> handled = core.controller().getTriggers();
        return std::find(handled.begin(), handled.end(), trigger) != handled.end();
    }

    SystemStmBlock core;
};

TEST(TorvilanEventsTest, TheStartUpEndsWithTrigger4OnlyWhenPumpValveAndSensorHaveStarted)
{
    ModuleBlock block;
    EXPECT_TRUE(block.core.condition(290));
    EXPECT_TRUE(block.core.condition(SENSOR_PENDING));
    // The state is checked before each trigger, so after 538 and again after 536 the machine must
    // still be waiting; only 599, the third, ends the start-up.
    for (const int32_t last : {538, 536, 599})
    {
        EXPECT_EQ("WaitTorvilanStartup", block.core.state("TorvilanStartup")) << last;
        block.core.fire(last);
    }
    EXPECT_EQ("TorvilanStartupDone", block.core.state("TorvilanStartup"));
    EXPECT_TRUE(block.fired(4));
}

// Follows one pump through absent, off, initialising, on, purging, on and off. A reply code of 0
// only says that the command was accepted; its end shows in the completions, under the number
// given as the last argument.
TEST(TorvilanEventsTest, ThePumpsRankFollowsItsInitialisationAndItsMoves)
{
    ModuleBlock block;
    EXPECT_EQ(5, block.rank());
    block.core.fire(PUMP_PRESENT);
    EXPECT_EQ(0, block.rank());
    EXPECT_EQ(0, block.core.command(TOKEN_PPMP, {1}, 0, 7).replyCode);
    EXPECT_TRUE(block.core.waitForInternalEvent("PurgePump", 127));
    EXPECT_EQ(2, block.rank());
    // "WPMP" waits while the pump initialises; "PPMP 1" completes when the initialisation ends.
    EXPECT_EQ(0, block.core.command(TOKEN_WPMP, {}, 0, 8).replyCode);
    // Neither 7 nor 8 may be finished yet, although both commands have already been answered with
    // 0.
    EXPECT_TRUE(block.core.completions().empty());
    block.core.fire(INIT_DONE);
    EXPECT_EQ(1, block.rank());
    // One trigger ends both commands: the switch-on first, then the one that was waiting for it.
    ASSERT_TRUE(block.core.waitForCompletions(2));
    EXPECT_EQ((Numbers{7, 8}), block.core.completions());
    // A purge when on: busy until the move's reply.
    block.core.fire(PURGE_CHECK);
    EXPECT_EQ(3, block.rank());
    block.core.fire(540);
    EXPECT_EQ(1, block.rank());
    EXPECT_EQ(0, block.core.command(TOKEN_PPMP, {0}, 0, 9).replyCode);
    EXPECT_TRUE(block.core.waitForInternalEvent("PurgePump", 128));
    // The pump's answer to event 128 settles the rank at 0 and completes command 9.
    block.core.fire(542);
    EXPECT_EQ(0, block.rank());
    // "WPMP" in a settled state completes at once.
    EXPECT_EQ(0, block.core.command(TOKEN_WPMP, {}, 0, 10).replyCode);
    ASSERT_TRUE(block.core.waitForCompletions(4));
    // The list keeps growing over the test, so the earlier 7 and 8 are expected again in front of
    // 9 and 10.
    EXPECT_EQ((Numbers{7, 8, 9, 10}), block.core.completions());
}

// Each refusing state has its own code, and the last row shows that a pump that is present,
// unlocked and dry is accepted with 0.
TEST(TorvilanEventsTest, SwitchingThePumpOnIsRefusedWithTheCodeOfTheRefusingState)
{
    struct Case
    {
        const char* name;
        Numbers triggers;
        Numbers conditions;
        int32_t replyCode;
    };
    const Case cases[] = {
        {"not present", {}, {}, 23029},
        {"locked", {PUMP_PRESENT, 558}, {}, 23022},
        {"leak", {PUMP_PRESENT}, {LEAK_CONDITION}, 23023},
        {"off", {PUMP_PRESENT}, {}, 0},
    };
    for (const Case& c : cases)
    {
        ModuleBlock block;
        // Triggers come before conditions, so a leak meets a pump that is already present and is
        // not hidden by the code for an absent one.
        for (const int32_t trigger : c.triggers)
            block.core.fire(trigger);
        if (!c.conditions.empty())
        {
            block.core.setConditions(c.conditions);
            // The machines look at conditions when a trigger is handled, so the leak would go
            // unnoticed without this one.
            block.core.fire(699);
        }
        EXPECT_EQ(c.replyCode, block.core.command(TOKEN_PPMP, {1}).replyCode) << c.name;
    }
}

// Event 129 hands the purge to the pump and 130 makes it initialise first. The pump's own state
// decides the first row, the automatic initialisation the second.
TEST(TorvilanEventsTest, APurgeStartsWhenOnInitialisesFirstWithAutoInitAndIsPassedToThePumpOtherwise)
{
    struct Case
    {
        const char* name;
        bool on;
        bool autoInit;
        int32_t event;
        // 0 means that no condition is expected; the rank is checked instead.
        int32_t condition;
    };
    const Case cases[] = {
        {"on", true, false, 129, 298},
        {"off with automatic init", false, true, 130, 297},
        {"off", false, false, 129, 0},
    };
    for (const Case& c : cases)
    {
        ModuleBlock block;
        block.core.fire(PUMP_PRESENT);
        if (c.on)
        {
            // Brings the pump to on by triggers alone, without a command that would have to be
            // completed.
            block.core.fire(546);
            block.core.fire(INIT_DONE);
        }
        if (c.autoInit)
        {
            EXPECT_EQ(0, block.core.command(TOKEN_AINI, {1}).replyCode);
        }
        block.core.fire(PURGE_CHECK);
        ASSERT_TRUE(block.core.waitForInternalEvent("PurgePump", c.event)) << c.name;
        if (c.condition != 0)
        {
            EXPECT_TRUE(block.core.condition(c.condition)) << c.name;
        }
        else
        {
            // The purge was passed on, yet the module still counts the pump as off: no
            // initialisation and no busy state was entered.
            EXPECT_EQ(0, block.rank()) << c.name;
        }
    }
}

// 556 asks for the lock and 557 gives it back. Condition 302 stands for the held lock and 311 for
// a request in progress within it, so 578 ends the request while the lock stays until 557.
TEST(TorvilanEventsTest, ARemoteLockTakesThePumpWhenIdleAndIsRefusedWhileTheControllerHoldsIt)
{
    ModuleBlock block;
    block.core.fire(PUMP_PRESENT);
    block.core.fire(556);
    EXPECT_TRUE(block.core.condition(302));
    EXPECT_EQ(4, block.rank());
    ASSERT_TRUE(block.core.waitForInternalEvent("TorvilanMain", 131));
    EXPECT_TRUE(block.core.waitForInternalEvent("PurgePump", 131));
    // A remote request while locked may start; it is being processed until its reply.
    block.core.fire(577);
    EXPECT_TRUE(block.core.condition(311));
    EXPECT_EQ("PurgePumpRemoteAllowedRequestBusy", block.core.state("PurgePumpRemoteAllowedRequestMachine"));
    block.core.fire(578);
    EXPECT_FALSE(block.core.condition(311));
    block.core.fire(557);
    EXPECT_FALSE(block.core.condition(302));
    EXPECT_EQ(0, block.rank());
    ASSERT_TRUE(block.core.waitForInternalEvent("TorvilanMain", 132));

    // The controller reserves the pump: a lock request is refused at once (event 131 with 1, trigger 561).
    block.core.fire(576);
    // Waiting for the reservation's event makes sure it has gone out to the pump before the lock
    // is asked for again.
    ASSERT_TRUE(block.core.waitForInternalEvent("PurgePump", 81));
    block.core.fire(556);
    EXPECT_TRUE(block.fired(561));
    EXPECT_FALSE(block.core.condition(302));
}
}  // namespace
