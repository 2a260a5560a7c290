/*
 * Runs the module's event machines in a SystemStmBlock and checks what comes out of them: reply
 * codes, conditions, triggers, events to the parts and lines to the host. Input goes in as
 * triggers, as conditions or as commands with a token. The table tests build a new ModuleBlock for
 * each row, because locks, reservations and the end of the start-up stay in the machines. Events
 * to a part are waited for before they are compared, while conditions, replies and triggers are
 * read right after the call that causes them.
 */
#include "SolventStateEventMachines.h"
#include "TorvilanEvents.h"

#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

constexpr int32_t STARTUP_DONE = 4;
constexpr int32_t ANALYSIS = 30;
constexpr int32_t REMOTE_CLEAR = 613;
constexpr int32_t CLEAR_ERRORS = 91;
// Fired only to make the machines evaluate conditions that were set from outside; no test expects
// a result from the trigger itself.
constexpr int32_t UNUSED_TRIGGER = 699;

// The system definition, the module's own and the remote-lock objects, as the module's core sends them.
struct ModuleBlock
{
    // Both definitions go to the same pid, the module's own events first. The names are the
    // receivers whose internal events a test can read back.
    ModuleBlock()
        : core(
              [](int32_t pid) {
                  defineTorvilanEvents(pid);
                  defineSolventStateEventMachines(pid);
              },
              {"PurgePump", "TorvilanSSV", "TorvilanMain", "TorvilanRemoteService"})
    {
    }

    bool fired(int32_t trigger) const { return timesFired(trigger) != 0; }
    // Counts every handling of the trigger so far, so a test that cares about one step takes the
    // count before it and compares with the count after it.
    long timesFired(int32_t trigger) const
    {
        const std::vector<int32_t> handled = core.controller().getTriggers();
        return std::count(handled.begin(), handled.end(), trigger);
    }
    // Conditions set as other parts of the module set them; the next trigger lets the machines see them.
    void setConditions(const std::vector<int32_t>& conditions)
    {
        core.setConditions(conditions);
        core.fire(UNUSED_TRIGGER);
    }
    // Searching backwards from position 0 can only match at the start, so this is a "begins with"
    // test: "S 23101" is found whatever text follows the number.
    bool hasHostEvent(const std::string& prefix) const
    {
        const std::vector<std::string> events = core.hostEvents();
        return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }

    SystemStmBlock core;
};

// Command 1 reserves the part and command 0 gives it free; the query tells whether the part's
// machine sees it as reserved. In an analysis the reservation is answered with 851 and neither
// event 81 nor trigger 576 may appear.
TEST(SolventStateEventMachinesTest, AReservationIsPassedOnOutsideAnAnalysisAndAnsweredWith851InOne)
{
    struct Case
    {
        const char* name;
        int32_t token;
        int32_t queryToken;
        bool inAnalysis;
        int32_t replyCode;
        int32_t answerOn;  // the part's answers that drive the query's machine
        int32_t answerOff;
    };
    const Case cases[] = {
        {"SSV", 22701, 22702, false, 0, 570, 569},
        {"SSV in analysis", 22701, 22702, true, 851, 570, 569},
        {"pump", 22805, 22806, false, 0, 574, 573},
        {"pump in analysis", 22805, 22806, true, 851, 574, 573},
    };
    for (const Case& c : cases)
    {
        ModuleBlock block;
        block.core.fire(STARTUP_DONE);
        if (c.inAnalysis)
            block.setConditions({ANALYSIS});
        EXPECT_EQ(c.replyCode, block.core.command(c.token, {1}).replyCode) << c.name;
        const bool ssv = c.token == 22701;
        if (ssv && !c.inAnalysis)
        {
            EXPECT_TRUE(block.core.waitForInternalEvent("TorvilanSSV", 81)) << c.name;
        }
        else if (ssv)
        {
            // The absence is judged on the list as it stands once the command has been answered;
            // there is no event to wait for.
            const Numbers events = block.core.internalEvents("TorvilanSSV");
            EXPECT_EQ(events.end(), std::find(events.begin(), events.end(), 81)) << c.name;
        }
        else
        {
            // One line covers both pump rows: 576 must have been fired for "pump" and must not
            // have been fired for "pump in analysis".
            EXPECT_EQ(!c.inAnalysis, block.fired(576)) << c.name;
        }
        if (c.inAnalysis)
        {
            // Nothing changed: the part stays free for remote partners.
            EXPECT_EQ(0, block.core.command(c.queryToken, {}, 1).outputs.at(0)) << c.name;
            // With the reservation refused there is nothing to give free, so the rest of the
            // sequence does not apply.
            continue;
        }
        // The valve answers by a trigger; the pump's answer comes from the module's own rules.
        if (ssv)
        {
            // Passing the reservation on is not enough for the valve: the query stays 0 after
            // event 81 and turns to 1 only with the valve's answer 570.
            EXPECT_EQ(0, block.core.command(c.queryToken, {}, 1).outputs.at(0)) << c.name;
            block.core.fire(c.answerOn);
        }
        // The pump reaches 1 without the test firing 574; that number in its rows is not used
        // here.
        EXPECT_EQ(1, block.core.command(c.queryToken, {}, 1).outputs.at(0)) << c.name;
        EXPECT_TRUE(block.hasHostEvent(ssv ? "S 23101" : "S 23103")) << c.name;
        // Giving the part free again is never refused.
        EXPECT_EQ(0, block.core.command(c.token, {0}).replyCode) << c.name;
        if (ssv)
            EXPECT_TRUE(block.core.waitForInternalEvent("TorvilanSSV", 80)) << c.name;
        else
            EXPECT_TRUE(block.fired(575)) << c.name;
        // Unlike the answer to the reservation, this one is fired for both parts, 569 for the
        // valve and 573 for the pump.
        block.core.fire(c.answerOff);
        EXPECT_EQ(0, block.core.command(c.queryToken, {}, 1).outputs.at(0)) << c.name;
        EXPECT_TRUE(block.hasHostEvent(ssv ? "S 23100" : "S 23102")) << c.name;
    }
}

// Both parts go through one block, so each round looks only at the host events that were added
// after its own start.
TEST(SolventStateEventMachinesTest, TheLockOfTheValveAndThePumpIsReportedAsStateEvents)
{
    ModuleBlock block;
    const struct
    {
        int32_t lock;
        int32_t unlock;
        const char* locked;
        const char* unlocked;
    } parts[] = {{563, 564, "S 23006", "S 23007"}, {565, 566, "S 23030", "S 23031"}};
    for (const auto& part : parts)
    {
        const size_t first = block.core.hostEventCount();
        block.core.fire(part.lock);
        block.core.fire(part.unlock);
        std::vector<std::string> events = block.core.hostEvents(first);
        // Other host events may come in between. Only lines beginning with "S 230" are kept, which
        // holds for 23006 and 23031 but not for a reservation's 23101, so exactly the lock and the
        // unlock remain, in that order.
        std::erase_if(events, [](const std::string& e) { return e.rfind("S 230", 0) != 0; });
        ASSERT_EQ(2u, events.size()) << part.locked;
        EXPECT_EQ(0u, events[0].rfind(part.locked, 0)) << events[0];
        EXPECT_EQ(0u, events[1].rfind(part.unlocked, 0)) << events[1];
    }
}

// The not-ready condition needs three things at once: the part is needed, it is locked, and the
// start-up is over. The test lets each of them be the missing one in turn, the lock only for the
// parts that have an unlock trigger.
TEST(SolventStateEventMachinesTest, ANeededPartLockedByAPartnerMakesTheModuleNotReadyOnlyAfterTheStartUp)
{
    struct Part
    {
        const char* name;
        int32_t needToken;
        int32_t lockTrigger;  // 0: the lock is the valve's own condition
        int32_t unlockTrigger;
        int32_t lockCondition;
        int32_t notReady;
    };
    const Part parts[] = {
        {"SSV", 22900, 563, 564, 307, 314},
        {"pump", 22902, 565, 566, 308, 315},
        {"VLV1", 22904, 0, 0, 198, 318},
        {"VLV2", 22906, 0, 0, 199, 319},
    };
    for (const Part& p : parts)
    {
        ModuleBlock block;
        // The valve and the pump are locked by a trigger that leads to the condition; VLV1 and
        // VLV2 have no such trigger, so their condition is set directly.
        auto lock = [&] {
            if (p.lockTrigger != 0)
                block.core.fire(p.lockTrigger);
            else
                block.setConditions({p.lockCondition});
        };
        lock();
        EXPECT_EQ(0, block.core.command(p.needToken, {1}).replyCode) << p.name;
        EXPECT_FALSE(block.core.condition(p.notReady)) << p.name << ": during the start-up";
        block.core.fire(STARTUP_DONE);
        EXPECT_TRUE(block.core.condition(p.notReady)) << p.name;
        EXPECT_EQ(0, block.core.command(p.needToken, {0}).replyCode) << p.name;
        EXPECT_FALSE(block.core.condition(p.notReady)) << p.name << ": not needed";
        // Withdrawing the need leaves the lock in place. That is why needing the part again makes
        // the module not ready without a second lock.
        EXPECT_TRUE(block.core.condition(p.lockCondition)) << p.name;
        EXPECT_EQ(0, block.core.command(p.needToken, {1}).replyCode) << p.name;
        EXPECT_TRUE(block.core.condition(p.notReady)) << p.name;
        // VLV1 and VLV2 have 0 here and end with the part still locked.
        if (p.unlockTrigger != 0)
        {
            block.core.fire(p.unlockTrigger);
            EXPECT_FALSE(block.core.condition(p.notReady)) << p.name << ": unlocked";
        }
    }
}

TEST(SolventStateEventMachinesTest, LeakAndFanAreRelayedToTheRemoteServiceAndAPartnersClearNeedsAnError)
{
    ModuleBlock block;
    block.core.fire(STARTUP_DONE);
    // Taken after the start-up, so that clears fired by then do not count in the comparisons
    // below.
    const long clears = block.timesFired(CLEAR_ERRORS);
    block.core.fire(REMOTE_CLEAR);
    EXPECT_EQ(clears, block.timesFired(CLEAR_ERRORS));
    // The fan fails (the system's fan supervision fires 244, which sets 14): the service hears of it, and
    // a partner's clear becomes the module's.
    block.core.fire(244);
    EXPECT_TRUE(block.core.condition(328));
    block.core.fire(REMOTE_CLEAR);
    EXPECT_EQ(clears + 1, block.timesFired(CLEAR_ERRORS));
    block.core.fire(245);
    // A leak.
    block.setConditions({5});
    ASSERT_TRUE(block.core.waitForInternalEvents("TorvilanRemoteService", 3));
    // In order of arrival: 136 for the failed fan, 137 for its recovery by 245, 134 for the leak.
    // Waiting for three events first keeps the comparison from running on a partial list.
    EXPECT_EQ((Numbers{136, 137, 134}), block.core.internalEvents("TorvilanRemoteService"));
}
}  // namespace
