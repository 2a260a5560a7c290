/*
 * Fires triggers and sends commands at a core that holds one valve's event definition, then checks
 * the replies, conditions, machine states and internal events that follow. A ValveBlock sets up
 * the core and fires the start-up trigger, so a test begins with a started core. The machines keep
 * their state between triggers, so what a step expects builds on the steps before it.
 */
#include "RotaryValveEventControl.h"
#include "RotaryValveTokens.h"
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

constexpr int32_t SYSTEM_START_UP_DONE = 4;
constexpr int32_t ANALYSIS_CONDITION = 30;
constexpr int32_t ANALYSIS_PENDING_CONDITION = 29;
constexpr int32_t UNUSED_TRIGGER = 699;
constexpr int32_t EVENT_UNLOCK = 80;
constexpr int32_t EVENT_LOCK = 81;

// The lock events among the internal events a valve was given.
Numbers LockEvents(const Numbers& events)
{
    // Order and repeats are kept, so a lock sent twice shows up: {44, 81, 81} gives {81, 81},
    // which does not equal an expected {81}.
    Numbers locks;
    for (const int32_t event : events)
    {
        if (event == EVENT_UNLOCK || event == EVENT_LOCK)
            locks.push_back(event);
    }
    return locks;
}

// The system definition of a core, then the configuration of valve index v as the two-valve host makes
// it for its first valve, with a stand-in for the valve.
struct ValveBlock
{
    explicit ValveBlock(int32_t v)
        : v(v),
          core(
              [this](int32_t pid) {
                  RotaryValveEventControl control;
                  control.setFailedIds(13, 0x5a0a, 0x5a0a);
                  control.setMissingIds(14, 18, 0x5a1a, 0x5a1a);
                  control.setWaitIds(0x21, 0x22, 16);
                  control.setRemoteIds(this->v, 0x5a17, 0x5a18, 0x5a40, 0x5a41);
                  control.defineRotaryValveEvents(this->v, pid);
              },
              {v == 2 ? "RotaryValve2" : v == 1 ? "RotaryValve1" : "RotaryValve"})
    {
        core.fire(SYSTEM_START_UP_DONE);
    }
    // Must give the same name as the list handed to core above, because the tests look up the
    // valve's internal events by it.
    const char* valve() const { return v == 2 ? "RotaryValve2" : v == 1 ? "RotaryValve1" : "RotaryValve"; }

    // Stays before core: members are initialised in declaration order, and core's configuration
    // callback reads this->v.
    int32_t v;
    SystemStmBlock core;
};

TEST(RotaryValveEventControlTest, TheRemoteLockReachesTheValveUnlessAnAnalysisRunsOrIsPending)
{
    struct Case
    {
        int32_t v;
        int32_t analysisCondition;
        int32_t value;
        int32_t replyCode;
        Numbers events;
    };
    // Value 1 asks for the lock (event 81) and 0 for the unlock (event 80). Under condition 30 or
    // 29 a lock is refused with 851 and sends no event, while an unlock under condition 30 still
    // goes through with reply 0.
    const Case cases[] = {
        {1, 0, 1, 0, {81}},
        {1, 0, 0, 0, {80}},
        {2, 0, 1, 0, {81}},
        {1, ANALYSIS_CONDITION, 1, 851, {}},
        {0, ANALYSIS_PENDING_CONDITION, 1, 851, {}},
        {1, ANALYSIS_CONDITION, 0, 0, {80}},
    };
    for (const Case& c : cases)
    {
        // A new block for each case keeps the conditions and recorded events of one case out of
        // the next.
        ValveBlock block(c.v);
        if (c.analysisCondition != 0)
        {
            block.core.setConditions({c.analysisCondition});
            // The machines follow the conditions at the next trigger.
            block.core.fire(UNUSED_TRIGGER);
        }
        const SystemStmBlock::Reply reply = block.core.command(RotaryValveTokens::forIndex(c.v).rloc, {c.value});
        EXPECT_EQ(c.replyCode, reply.replyCode) << c.v << " " << c.value;
        if (!c.events.empty())
        {
            // The event may arrive later than the reply, so an expected one is awaited before the
            // whole list is compared.
            ASSERT_TRUE(block.core.waitForInternalEvent(block.valve(), c.events.front())) << c.v << " " << c.value;
        }
        EXPECT_EQ(c.events, LockEvents(block.core.internalEvents(block.valve()))) << c.v << " " << c.value;
    }
}

TEST(RotaryValveEventControlTest, TheQueriesAnswerFromTheValvesMachines)
{
    ValveBlock block(1);
    const RotaryValveTokens& tokens = RotaryValveTokens::forIndex(1);
    // Not yet detected: not local because missing.
    EXPECT_EQ(Numbers{2}, block.core.command(tokens.vnll, {}, 1).outputs);
    EXPECT_EQ(Numbers{0}, block.core.command(tokens.rlocQuery, {}, 1).outputs);
    // Trigger 354 turns the answer from 2 to 0, and 376 then turns it to 1.
    block.core.fire(354);
    EXPECT_EQ(Numbers{0}, block.core.command(tokens.vnll, {}, 1).outputs);
    block.core.fire(376);
    EXPECT_EQ(Numbers{1}, block.core.command(tokens.vnll, {}, 1).outputs);
    block.core.fire(386);
    EXPECT_EQ(Numbers{1}, block.core.command(tokens.rlocQuery, {}, 1).outputs);
    block.core.fire(384);
    EXPECT_EQ(Numbers{0}, block.core.command(tokens.rlocQuery, {}, 1).outputs);
}

TEST(RotaryValveEventControlTest, AFailedValveRaisesTheSharedFailureUntilTheReset)
{
    ValveBlock block(1);
    block.core.fire(372);
    EXPECT_TRUE(block.core.condition(193));
    EXPECT_TRUE(block.core.condition(195));
    EXPECT_EQ("RotaryValveFailed", block.core.state("RotaryValveFailedMachine"));
    // Trigger 94 ends both failure conditions at once but raises condition 175, which holds until
    // trigger 347.
    block.core.fire(94);
    EXPECT_FALSE(block.core.condition(193));
    EXPECT_FALSE(block.core.condition(195));
    EXPECT_TRUE(block.core.condition(175));
    ASSERT_TRUE(block.core.waitForInternalEvent("RotaryValve1", 44));
    block.core.fire(347);
    EXPECT_FALSE(block.core.condition(175));
}
}  // namespace
