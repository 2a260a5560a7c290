/*
 * Checks that a state wait ends on a notified change, on its time-out or on a kill of the waiting
 * process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>


#include "FunctionProcess.h"
#include "OSUtil.h"
#include "StateWait.h"

TEST(StateWaitTest, ANotifiedChangeEndsTheWaitWithTheConditionsAnswer)
{
    std::atomic<bool> flag{false};
    std::thread setter([&flag] {
        // Set before Notify, so the woken waiter finds the condition true.
        flag = true;
        StateWait::Notify();
    });
    EXPECT_TRUE(StateWait::WaitUntil([&flag] { return flag.load(); }, OSUtil::WAIT_INFINITE));
    setter.join();
}

TEST(StateWaitTest, TheTimeOutAnswersFalseWhileTheConditionDoesNotHold)
{
    EXPECT_FALSE(StateWait::WaitUntil([] { return false; }, 0));
    EXPECT_FALSE(StateWait::WaitUntil([] { return false; }, 10));
    // The condition is checked even with a time-out of 0.
    EXPECT_TRUE(StateWait::WaitUntil([] { return true; }, 0));
}

TEST(StateWaitTest, AProcessWaitingWithoutLimitEndsWhenKilled)
{
    std::atomic<bool> waiting{false};
    FunctionProcess process("StateWaiter", [&waiting] {
        waiting = true;
        StateWait::WaitUntil([] { return false; }, OSUtil::WAIT_INFINITE);
        // A kill ends the process inside the wait, so this line is never reached and Finished()
        // stays false.
        ADD_FAILURE() << "the kill did not end the wait";
    });
    ASSERT_TRUE(WaitUntil([&waiting] { return waiting.load(); }));
    EXPECT_TRUE(OSUtil::KillProcess(process.Pid(), 5000));
    EXPECT_FALSE(process.Finished());
}
