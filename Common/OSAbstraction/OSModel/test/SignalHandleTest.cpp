/*
 * Checks that SignalHandle frees its signal at the end of its scope, also when a kill unwinds the
 * process, and that ReceiveSignal picks signals by class. ProbeSig::alive counts the living
 * probes. The tests compare it with its value at the start, so probes left from elsewhere do not
 * disturb them. Results leave the process bodies through atomics declared before the process,
 * which therefore outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "FunctionProcess.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"

TEST(SignalHandleTest, TypedReceiveTakesOnlyItsClassAndLeavesTheRestQueued)
{
    const int alive = ProbeSig::alive.load();
    std::atomic<int> probeValue{0};
    std::atomic<bool> otherLeftQueued{false};
    std::atomic<bool> emptyAfterTimeOut{false};
    FunctionProcess receiver("HandleReceiver", [&] {
        const int32_t own = OSUtil::GetCurrentPid();
        // OtherSig is queued first, so the typed receive has to pass over it to reach the probe.
        OSUtil::Send(new OtherSig(), own);
        OSUtil::Send(new ProbeSig(7), own);
        SignalHandle<ProbeSig> probe = ReceiveSignal<ProbeSig>(OSUtil::RECEIVE_NO_WAIT);
        probeValue = probe != nullptr ? probe->value : -1;
        // OtherSig is still in the queue here. The wait must run out with null and not deliver a
        // signal of another class.
        emptyAfterTimeOut = ReceiveSignal<ProbeSig>(5) == nullptr;
        otherLeftQueued = ReceiveSignal<OtherSig>(OSUtil::RECEIVE_NO_WAIT) != nullptr;
    });
    ASSERT_TRUE(WaitUntil([&] { return receiver.Finished(); }));
    EXPECT_EQ(7, probeValue.load());
    EXPECT_TRUE(emptyAfterTimeOut.load());
    EXPECT_TRUE(otherLeftQueued.load());
    EXPECT_EQ(alive, ProbeSig::alive.load());
}

// A kill unwinds a process from its wait: what it held in handles across the wait is freed, what it had
// handed on is not touched.
TEST(SignalHandleTest, AKillDuringAWaitFreesWhatTheHandleHolds)
{
    const int alive = ProbeSig::alive.load();
    std::atomic<bool> waiting{false};
    auto* process = new FunctionProcess("HandleHolder", [&] {
        SignalHandle<ProbeSig> held(new ProbeSig(1));
        SignalHandle<> handedOn(new ProbeSig(2));
        // release() ends the handle's ownership. Without it, both the handle and the queue would
        // free the same signal.
        OSUtil::Send(handedOn.release(), OSUtil::GetCurrentPid());
        // Set after both probes exist, so the count of two can be checked as soon as the test sees
        // it.
        waiting = true;
        OSUtil::Delay(600000);
    });
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    EXPECT_EQ(alive + 2, ProbeSig::alive.load());
    // Deleting the process kills it in its long delay, and the unwinding runs the destructor of
    // held.
    delete process;
    EXPECT_EQ(alive, ProbeSig::alive.load()) << "the queued one goes with the queue, the held one with the handle";
}

TEST(SignalHandleTest, AHandleFreesItsSignalWhenItGoes)
{
    const int alive = ProbeSig::alive.load();
    {
        // A handle without a signal must also go out of scope without harm and leave the count
        // alone.
        SignalHandle<> empty;
        SignalHandle<ProbeSig> probe(new ProbeSig(3));
        EXPECT_EQ(alive + 1, ProbeSig::alive.load());
    }
    EXPECT_EQ(alive, ProbeSig::alive.load());
}
