#include "OpSeqDeviceTestSupport.h"

#include "AbortSignal.h"
#include "OpSeqActionDumpState.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// One device with two channels in a device process; a leaf device for sub-actions.
class OpSeqDeviceGenericTest : public ::testing::TestWithParam<bool>
{
protected:
    explicit OpSeqDeviceGenericTest(bool queue = true) : device(queue, 2), host({&device}), leaves(host.block) {}

    // The device's log once it holds count calls.
    Lines LogAfter(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return device.Log().size() >= count; }));
        return device.Log();
    }

    TestDevice device;
    DeviceHost host;
    LeafDevice leaves;
};

class QueueingDeviceTest : public OpSeqDeviceGenericTest
{
};

class RefusingDeviceTest : public OpSeqDeviceGenericTest
{
protected:
    RefusingDeviceTest() : OpSeqDeviceGenericTest(false) {}
};

TEST_F(QueueingDeviceTest, ARequestOfTheRunningSequenceStartsInFrontAndTheInterruptedOneWaitsForItsRelease)
{
    TestDeviceAction* first = device.NewAction(1, TestDeviceAction::HOLD);
    TestDeviceAction* second = device.NewAction(2, 0);
    second->setCookie(first->getCookie());
    host.requester->Execute(first);
    ASSERT_EQ(Lines{"1@0:0"}, LogAfter(1));
    host.requester->Execute(second);
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"2:0"}, host.requester->Returned());
    EXPECT_EQ((Lines{"1@0:0", "2@0:0"}), device.Log());
    host.Release(0, 6);
    ASSERT_TRUE(host.requester->WaitForCount(2));
    EXPECT_EQ((Lines{"2:0", "1:6"}), host.requester->Returned());
    EXPECT_EQ(2u, device.Log().size());
}

TEST_F(QueueingDeviceTest, ForeignRequestsWaitBehindTheRunningSequenceAndStartInOrder)
{
    host.requester->Execute(device.NewAction(1, TestDeviceAction::HOLD));
    ASSERT_EQ(Lines{"1@0:0"}, LogAfter(1));
    host.requester->Execute(device.NewAction(2, 5));
    host.requester->Execute(device.NewAction(3, 0, 1));
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"3:0"}, host.requester->Returned());
    host.Release(0, 0);
    ASSERT_TRUE(host.requester->WaitForCount(3));
    EXPECT_EQ((Lines{"3:0", "1:0", "2:5"}), host.requester->Returned());
    EXPECT_EQ((Lines{"1@0:0", "3@1:0", "2@0:0"}), device.Log());
}

TEST_F(QueueingDeviceTest, TwoWaitingRequestsOfOneSequenceBothStart)
{
    host.requester->Execute(device.NewAction(1, TestDeviceAction::HOLD));
    ASSERT_EQ(1u, LogAfter(1).size());
    TestDeviceAction* waiting = device.NewAction(2, TestDeviceAction::HOLD);
    TestDeviceAction* sameSequence = device.NewAction(3, 4);
    sameSequence->setCookie(waiting->getCookie());
    host.requester->Execute(waiting);
    host.requester->Execute(sameSequence);
    host.Release(0, 0);
    ASSERT_EQ((Lines{"1@0:0", "2@0:0"}), LogAfter(2));
    host.Release(0, 0);
    ASSERT_TRUE(host.requester->WaitForCount(3));
    EXPECT_EQ((Lines{"1:0", "2:0", "3:4"}), host.requester->Returned());
}

TEST_F(RefusingDeviceTest, AForeignRequestForABusyChannelIsRefusedAsLocked)
{
    host.requester->Execute(device.NewAction(1, TestDeviceAction::HOLD));
    ASSERT_EQ(1u, LogAfter(1).size());
    host.requester->Execute(device.NewAction(2, 0));
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"2:4"}, host.requester->Returned());
    host.Release(0, 0);
    ASSERT_TRUE(host.requester->WaitForCount(2));
}

TEST_F(QueueingDeviceTest, ALockedChannelTakesOnlyItsOwnSequence)
{
    OpSeqCookie owner;
    ASSERT_EQ(0, device.Lock(owner, 1));
    EXPECT_EQ(OpSeqAction::RE_DEVICE_LOCKED, device.Lock(OpSeqCookie(), 1));
    host.requester->Execute(device.NewAction(1, 0, 1));
    ASSERT_TRUE(host.requester->WaitForCount(1));
    TestDeviceAction* own = device.NewAction(2, 0, 1);
    own->setCookie(owner);
    host.requester->Execute(own);
    ASSERT_TRUE(host.requester->WaitForCount(2));
    EXPECT_EQ((Lines{"1:4", "2:0"}), host.requester->Returned());
    EXPECT_EQ(Lines{"2@1:0"}, device.Log());
    // An unlock by another sequence leaves the lock in place.
    device.Unlock(OpSeqCookie(), 1);
    EXPECT_TRUE(device.IsLocked(OpSeqCookie(), 1));
    device.Unlock(owner, 1);
    EXPECT_FALSE(device.IsLocked(OpSeqCookie(), 1));
}

TEST_F(QueueingDeviceTest, AnAbortReturnsTheWaitingRequestsMarksTheRunningOneAndRefusesNewOnesUntilDone)
{
    TestDeviceAction* running = device.NewAction(1, TestDeviceAction::SUB);
    running->sub = leaves.NewAction(TestJobAction::HOLD);
    host.requester->Execute(running);
    ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 1; }));
    host.requester->Execute(device.NewAction(2, 0));
    host.requester->Execute(device.NewAction(3, 0));
    host.Abort(new AbortBegin());
    ASSERT_TRUE(host.requester->WaitForCount(2));
    EXPECT_EQ((Lines{"2:2", "3:2"}), host.requester->Returned());
    host.requester->Execute(device.NewAction(4, 0, 1));
    TestDeviceAction* atomic = device.NewAction(5, 0, 1);
    atomic->getCookie().setMode(OpSeqCookie::MODE_ATOMIC_RUNNING);
    host.requester->Execute(atomic);
    ASSERT_TRUE(host.requester->WaitForCount(4));
    leaves.Release(0);
    ASSERT_TRUE(host.requester->WaitForCount(5));
    host.Abort(new AbortDone());
    host.requester->Execute(device.NewAction(6, 0, 1));
    ASSERT_TRUE(host.requester->WaitForCount(6));
    EXPECT_EQ((Lines{"2:2", "3:2", "4:2", "5:0", "1:2", "6:0"}), host.requester->Returned());
    EXPECT_EQ((Lines{"1@0:0", "5@1:0", "1@0:1!", "6@1:0"}), device.Log());
}

TEST_F(QueueingDeviceTest, ASubActionThatFailsContinuesItsParentWithAbortRequested)
{
    TestDeviceAction* parent = device.NewAction(1, TestDeviceAction::SUB);
    parent->sub = leaves.NewAction(9);
    host.requester->Execute(parent);
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"1:2"}, host.requester->Returned());
    EXPECT_EQ((Lines{"1@0:0", "1@0:1!"}), device.Log());
}

// A device runs an action of its own as a sub-action on the channel of the job that runs it: the
// sub-action goes in front of its parent, ahead of a foreign request that waits there, and the parent
// goes on in its next state when the sub-action has finished.
TEST_F(QueueingDeviceTest, ASubActionOnTheParentsOwnChannelRunsBeforeTheWaitingRequestsAndItsParentGoesOn)
{
    TestDeviceAction* parent = device.NewAction(1, TestDeviceAction::SUB);
    parent->sub = device.NewAction(2, TestDeviceAction::HOLD);
    host.requester->Execute(parent);
    ASSERT_EQ((Lines{"1@0:0", "2@0:0"}), LogAfter(2));
    host.requester->Execute(device.NewAction(3, 5));
    host.Release(0, 0);
    ASSERT_TRUE(host.requester->WaitForCount(2));
    EXPECT_EQ((Lines{"1:0", "3:5"}), host.requester->Returned());
    EXPECT_EQ((Lines{"1@0:0", "2@0:0", "1@0:1", "3@0:0"}), device.Log());
    EXPECT_TRUE(device.isIdle(0));
}

TEST_F(QueueingDeviceTest, ASubActionForADeviceWithoutHostComesBackToItsParentAborted)
{
    PanicRecorder panics;
    TestDeviceAction* parent = device.NewAction(1, TestDeviceAction::SUB);
    TestDeviceAction* sub = device.NewAction(9, 0);
    sub->device = nullptr;
    parent->sub = sub;
    host.requester->Execute(parent);
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"1:2"}, host.requester->Returned());
    EXPECT_EQ((Lines{"1@0:0", "1@0:1!"}), device.Log()) << "the parent goes on; the aborted sub-action is no new request";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(QueueingDeviceTest, AnActionThatComesBackWithoutAWaitingParentIsDeletedAfterThePanic)
{
    PanicRecorder panics;
    LiveCounting counting;
    const int32_t before = LiveCounting::Of(TestDeviceAction::classId());
    TestDeviceAction* stray = device.NewAction(1, 0);
    EXPECT_EQ(before + 1, LiveCounting::Of(TestDeviceAction::classId()));
    stray->setConsumer(&device);
    OSUtil::Send(stray, host.process->GetPid());
    ASSERT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    EXPECT_EQ(Lines{"OpSeqDeviceGeneric::sigHandler(OpSeqAction*): returning subaction - parent gone TestDeviceAction"},
              panics.Texts());
    EXPECT_TRUE(WaitUntil([&] { return LiveCounting::Of(TestDeviceAction::classId()) == before; }));
}

TEST(OpSeqDeviceGeneric, ChannelOperationsOnABadOrIdleChannelPanicAndTouchNothing)
{
    PanicRecorder panics;
    TestDevice device(true, 2, "Valve");
    EXPECT_EQ(0, device.getState(2));
    EXPECT_EQ(0, device.getState(0));
    device.setState(3, 0);
    device.incState(1);
    EXPECT_EQ(nullptr, device.getCurrentAction(0));
    EXPECT_EQ(nullptr, device.getReturnedAction(5));
    device.finishAction(0, 0);
    device.finishAction(0, 2);
    EXPECT_FALSE(device.isIdle(2));
    EXPECT_EQ(0u, device.getNumStoredActions(7));
    device.initPhase1(nullptr);
    device.initPhase1(nullptr);
    device.continuePostPonedInit();
    EXPECT_EQ((Lines{
                  "OpSeqDeviceGeneric::getState(): illegal device",
                  "OpSeqDeviceGeneric::getState(): storage empty",
                  "OpSeqDeviceGeneric::setState(): storage empty",
                  "OpSeqDeviceGeneric::incState(): storage empty",
                  "OpSeqDeviceGeneric::getCurrentAction(): storage empty 'Valve' 0",
                  "OpSeqDeviceGeneric::getReturnedAction(): illegal device 'Valve' 5",
                  "OpSeqDeviceGeneric::finishAction(): storage empty",
                  "OpSeqDeviceGeneric::finishAction(): illegal device",
                  "OpSeqDeviceGeneric::isIdle(): illegal device",
                  "OpSeqDeviceGeneric::getNumStoredActions(): illegal device",
                  "HostPid is already set: device=Valve",
                  "continuePostPonedInit not allowed",
              }),
              panics.Texts());
    EXPECT_TRUE(device.isIdle(0));
}

TEST_F(QueueingDeviceTest, TheDumpShowsEachChannelAndItsEntries)
{
    host.requester->Execute(device.NewAction(1, TestDeviceAction::HOLD, 1));
    ASSERT_EQ(1u, LogAfter(1).size());
    ForcedLines lines;
    SigBase* dump = new OpSeqActionDumpState();
    ASSERT_EQ(OSUtil::SYNC_RETURNED, OSUtil::SendSynchronousSignal(dump, host.process->GetPid(), nullptr, WAIT_UNTIL_BOUND_MS));
    dump->free();
    const Lines got = lines.Get();
    ASSERT_EQ(10u, got.size());
    const std::string stars(61, '*');
    EXPECT_EQ(stars, got[0]);
    EXPECT_EQ("PROCESS: TestDeviceProcess", got[1]);
    EXPECT_EQ(stars, got[2]);
    EXPECT_EQ("*** Device: TestDevice ***", got[3]);
    EXPECT_EQ("   # 0, Aborting: 0, Locked:   0", got[4]);
    EXPECT_EQ("   IDLE", got[5]);
    EXPECT_EQ("   # 1, Aborting: 0, Locked:   0", got[6]);
    EXPECT_EQ("   ACTIVE", got[7]);
    EXPECT_EQ(0u, got[8].find("   - TestDeviceAction, Device 1TestDeviceAction, reply 0")) << got[8];
    EXPECT_EQ(stars, got[9]);
    host.Release(1, 0);
    ASSERT_TRUE(host.requester->WaitForCount(1));
}
}  // namespace
