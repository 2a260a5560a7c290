/*
 * Checks how locked actions get, hold and give back locks on device elements, and how the locking
 * device and its master treat exceptions, interruptions, aborts and other blocks. The fixture's
 * tests send actions through the host's requester, let HOLD actions keep a lock occupied, and
 * release them one by one to step through the sequence. What happens inside is read from the
 * block's trace, what comes out from the requester's "<param>:<reply>" list and the device's log.
 * The later tests without the fixture make their own block or call the classes directly.
 */
#include "OpSeqDeviceTestSupport.h"

#include "AbortSignal.h"
#include "OSUtilProcessInfo.h"
#include "OpSeqActionDumpState.h"
#include "OpSeqActionException.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionMasterLock.h"
#include "OpSeqActionSerial.h"
#include "OpSeqActionUnlock.h"
#include "OpSeqDeviceLocking.h"
#include "OpSeqDeviceLockingMaster.h"
#include "OpSeqDeviceSerial.h"
#include "PanicRecorder.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Lines = std::vector<std::string>;

// Whether the block's output has (or gets, within the test bound) a line that contains text.
bool HasLine(TraceTestBlock& block, const std::string& text)
{
    // Polls because the trace is written by other processes, and matches a part of a line, so the
    // expected text may leave out what surrounds it.
    return WaitUntil(
        [&] {
            const Lines lines = block.Lines();
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        },
        "a line with \"" + text + "\"");
}

bool Seen(TraceTestBlock& block, const std::string& text)
{
    // Looks once, without waiting, and so suits lines that must be absent. Such a check says
    // something only after a later line has been waited for, for example one of a dump.
    const Lines lines = block.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A device process with locking (so it hosts the block's locking device and the master) and an array
// device "VialArray" of three channels, whose elements 1 and 2 are locked apart; the locking trace
// scopes are on.
class OpSeqLockingTest : public ::testing::Test
{
protected:
    OpSeqLockingTest() : host({&vials}, "FCMain", block.block, true)
    {
        // The scopes are switched on before a test sends its first action, since the tests wait
        // for lines that these scopes write.
        block.Run([] {
            for (const char* scope : {"OpSeqDeviceLockingApplyLocks", "OpSeqDeviceLockingRunAction",
                                      "OpSeqDeviceLockingRemoveLock", "OpSeqDeviceLockingAbort"})
                TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
        });
    }

    // A locked action named name (param tag) on the given vial elements, running the inner actions.
    OpSeqActionLocked* Locked(const char* name, int32_t tag, std::vector<int32_t> elements,
                              std::vector<OpSeqAction*> inner, bool failIfLocked = false)
    {
        auto* action = new OpSeqActionLocked(failIfLocked, name);
        Fill(action, tag, elements, inner);
        return action;
    }
    // Also used for exceptions, which are filled like any locked action. Everything is added
    // before the action is sent, because from then on it belongs to the process that handles it.
    void Fill(OpSeqActionLocked* action, int32_t tag, std::vector<int32_t> elements, std::vector<OpSeqAction*> inner)
    {
        action->setParam(tag);
        for (int32_t element : elements)
            action->addLock(&vials, element);
        for (OpSeqAction* sub : inner)
            action->forwardToDevice(sub);
    }
    // Asks the block's locking device (and the master) for their dumps and waits for the master's.
    void Dump()
    {
        host.requester->Execute(new OpSeqActionDumpState());
    }
    Lines VialLog(size_t count)
    {
        // Besides giving the log, this is how a test knows that a HOLD action occupies its
        // channel; a release sent earlier would be lost. After a timeout the failure is noted and
        // the shorter log is still returned, which is why callers check its size.
        EXPECT_TRUE(WaitUntil([&] { return vials.Log().size() >= count; }));
        return vials.Log();
    }

    // The order of these members matters: the host is built last, from the block and the device,
    // and is destroyed first, while both still exist.
    TraceServerFixture server;
    TraceTestBlock block{"OpSeqLockingTest"};
    TestDevice vials{true, 3, "VialArray"};
    DeviceHost host;
};

TEST_F(OpSeqLockingTest, AnActionNeedingTwoBusyLocksKeepsTheFirstItGetsAndStartsWhenBothAreFree)
{
    // L1 holds element 1 and L2 element 2, so L3, which needs both, has to wait. Its inner action
    // 13 uses the free channel 0, so only the locks can hold it back.
    host.requester->Execute(Locked("L1", 1, {1}, {vials.NewAction(11, TestDeviceAction::HOLD, 1)}));
    host.requester->Execute(Locked("L2", 2, {2}, {vials.NewAction(12, TestDeviceAction::HOLD, 2)}));
    host.requester->Execute(Locked("L3", 3, {1, 2}, {vials.NewAction(13, 0, 0)}));
    ASSERT_EQ(2u, VialLog(2).size());
    EXPECT_TRUE(HasLine(block, "OpSeq - Started OpSeqActionLocked Cmd: L2"));
    host.Release(1, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_TRUE(HasLine(block, "OpSeq - Unlocked OpSeqActionLocked Cmd: L1 dev: VialArray[1]"));
    EXPECT_TRUE(HasLine(block, "OpSeq - Locked OpSeqActionLocked Cmd: L3 dev: VialArray[1]"));
    // After the release L3 owns element 1 but still waits for element 2, which the dump shows as
    // one line for each holder. Having waited for the dump, the check that L3 has not started is
    // meaningful.
    Dump();
    EXPECT_TRUE(HasLine(block, "   *** Currently Locked ***\n   VialArray[1] - L3\n   VialArray[2] - L2\n"));
    EXPECT_FALSE(Seen(block, "OpSeq - Started OpSeqActionLocked Cmd: L3"));
    host.Release(2, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(3));
    EXPECT_EQ((Lines{"1:0", "2:0", "3:0"}), host.requester->Returned());
    EXPECT_EQ((Lines{"11@1:0", "12@2:0", "13@0:0"}), vials.Log());
    EXPECT_TRUE(HasLine(block, "OpSeq - Started OpSeqActionLocked Cmd: L3"));
}

TEST_F(OpSeqLockingTest, AnExceptionGoesToTheFrontAndIsVisitedFirst)
{
    host.requester->Execute(Locked("H", 1, {1}, {vials.NewAction(11, TestDeviceAction::HOLD, 1)}));
    ASSERT_EQ(1u, VialLog(1).size());
    // A is queued first and E second, both for the element that H holds. The dump lists E before
    // A, and the return order 1, 3, 2 shows that E was also served first.
    host.requester->Execute(Locked("A", 2, {1}, {vials.NewAction(12, 0, 0)}));
    auto* exception = new OpSeqActionException("E");
    Fill(exception, 3, {1}, {vials.NewAction(13, 0, 0)});
    host.requester->Execute(exception);
    Dump();
    ASSERT_TRUE(HasLine(block, "   *** Pending Actions ***\n   OpSeqActionException Cmd: E\n   OpSeqActionLocked Cmd: A\n"));
    host.Release(1, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(3));
    EXPECT_EQ((Lines{"1:0", "3:0", "2:0"}), host.requester->Returned());
}

TEST_F(OpSeqLockingTest, AnInterruptedInnerSequenceRestartsButAnInterruptedExceptionIsHandedBack)
{
    host.requester->Execute(Locked("I", 1, {1}, {vials.NewAction(11, TestDeviceAction::HOLD, 1)}));
    ASSERT_EQ(1u, VialLog(1).size());
    host.Release(1, OpSeqAction::RE_INTERRUPTED, 'V');
    // The same inner action is logged a second time, again with state 0: the sequence started over
    // without the locked action going back to the requester.
    ASSERT_EQ((Lines{"11@1:0", "11@1:0"}), VialLog(2));
    host.Release(1, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"1:0"}, host.requester->Returned());

    auto* exception = new OpSeqActionException("E");
    Fill(exception, 2, {2}, {vials.NewAction(12, TestDeviceAction::HOLD, 2)});
    host.requester->Execute(exception);
    ASSERT_EQ(3u, VialLog(3).size());
    host.Release(2, OpSeqAction::RE_INTERRUPTED, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(2));
    // The exception comes back with reply 1 after a single run. The device's log stays at three
    // entries, two for action 11 and one for action 12.
    EXPECT_EQ((Lines{"1:0", "2:1"}), host.requester->Returned());
    EXPECT_EQ(3u, vials.Log().size());
}

TEST_F(OpSeqLockingTest, AnActionThatMayNotWaitGivesUpWithLockedAndHoldsNothing)
{
    host.requester->Execute(Locked("H", 1, {2}, {vials.NewAction(11, TestDeviceAction::HOLD, 2)}));
    ASSERT_EQ(1u, VialLog(1).size());
    // Element 1 is free and element 2 is held by H. Since F may not wait, it returns with reply 4,
    // and element 1 must not stay locked in its name, or later actions would wait for it in vain.
    host.requester->Execute(Locked("F", 2, {1, 2}, {vials.NewAction(12, 0, 0)}, true));
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"2:4"}, host.requester->Returned());
    Dump();
    EXPECT_TRUE(HasLine(block, "   *** Currently Locked ***\n   VialArray[2] - H\n"));
    EXPECT_FALSE(Seen(block, "VialArray[1] - F"));
    // H has only been holding its lock so far; the release lets it finish, so both actions are
    // back before the fixture ends.
    host.Release(2, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(2));
}

TEST_F(OpSeqLockingTest, AnUnlockByAnotherSequenceLeavesTheHoldersLock)
{
    PanicRecorder panics;
    host.requester->Execute(Locked("H", 1, {1}, {vials.NewAction(11, TestDeviceAction::HOLD, 1)}));
    ASSERT_EQ(1u, VialLog(1).size());
    // An empty cookie does not match the one H holds its lock with. The unlock is reported as a
    // panic and the lock stays, yet the unlock action itself still returns with reply 0.
    auto* unlock = new OpSeqActionUnlock(OpSeqCookie(), &vials, 1);
    unlock->setParam(2);
    host.requester->Execute(unlock);
    ASSERT_TRUE(host.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"2:0"}, host.requester->Returned());
    EXPECT_EQ(Lines{"OpSeq - Unlock dev: VialArray[1] --> NOT owner"}, panics.Texts());
    Dump();
    EXPECT_TRUE(HasLine(block, "   *** Currently Locked ***\n   VialArray[1] - H\n"));
    host.Release(1, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(2));
}

TEST_F(OpSeqLockingTest, ALockGivenBackEarlyAndTakenByAnotherIsLeftToItWhenTheFirstEnds)
{
    auto* first = new OpSeqActionLocked(false, "L1");
    // The unlock carries the cookie of its own sequence, so it is accepted, and it comes before
    // the HOLD action: L1 goes on running without the lock.
    Fill(first, 1, {1}, {new OpSeqActionUnlock(first->getCookie(), &vials, 1), vials.NewAction(11, TestDeviceAction::HOLD, 1)});
    host.requester->Execute(first);
    ASSERT_EQ(1u, VialLog(1).size());
    host.requester->Execute(Locked("L2", 2, {1}, {vials.NewAction(12, 0, 1)}));
    // L2 can start although L1 has not ended, because the lock is free again. Its inner action
    // still queues behind action 11, as both use channel 1.
    ASSERT_TRUE(HasLine(block, "OpSeq - Started OpSeqActionLocked Cmd: L2"));
    host.Release(1, 0, 'V');
    ASSERT_TRUE(host.requester->WaitForCount(2));
    EXPECT_EQ((Lines{"1:0", "2:0"}), host.requester->Returned());
    // When L1 ends it tries to give back a lock that now belongs to L2. The attempt is only
    // traced, and L2 keeps the lock and finishes normally.
    EXPECT_TRUE(HasLine(block, "OpSeq - Unlocked OpSeqActionLocked Cmd: L1 dev: VialArray[1] --> NOT owner!"));
    EXPECT_TRUE(HasLine(block, "OpSeq - Unlock dev: VialArray[1]"));
}

TEST_F(OpSeqLockingTest, TheEndOfAnAbortWaitsForThePendingLockedActions)
{
    host.requester->Execute(Locked("H1", 1, {1}, {vials.NewAction(11, TestDeviceAction::HOLD, 1)}));
    host.requester->Execute(Locked("H2", 2, {2}, {vials.NewAction(12, TestDeviceAction::HOLD, 2)}));
    ASSERT_EQ(2u, VialLog(2).size());
    host.Abort(new AbortEnd());
    // Waiting for this line makes sure that the signal has been stored before the first release;
    // otherwise the counter lines below could not be relied on.
    ASSERT_TRUE(HasLine(block, "OpSeqDeviceLocking::HandleAbortSignal: store abort signal"));
    host.Release(1, 0, 'V');
    // One of the two actions is still pending, so the abort signal must not have gone back yet.
    // The second release brings the count to zero and sends it.
    ASSERT_TRUE(HasLine(block, "OpSeqDeviceLocking::finalizeReturnedAction: abort: pending counter=1"));
    EXPECT_TRUE(host.requester->SignalsBack().empty());
    host.Release(2, 0, 'V');
    ASSERT_TRUE(HasLine(block, "OpSeqDeviceLocking::finalizeReturnedAction: abort: finalize signal"));
    EXPECT_TRUE(WaitUntil([&] { return host.requester->SignalsBack() == Lines{"AbortEnd"}; }));
    // With nothing pending the end goes back at once.
    host.Abort(new AbortEnd());
    EXPECT_TRUE(WaitUntil([&] { return host.requester->SignalsBack() == (Lines{"AbortEnd", "AbortEnd"}); }));
}

TEST_F(OpSeqLockingTest, ABlockWhoseProcessDoesNotHostTheMasterSaysSoInItsDump)
{
    TraceTestBlock other("OpSeqLockingOther");
    TestDevice pump(true, 1, "Pump");
    // The fixture's host was built first and has the master, so this second process gets a locking
    // device for its block only.
    DeviceHost otherHost({&pump}, "SamplerMain", other.block, true);
    otherHost.requester->Execute(new OpSeqActionDumpState());
    // The other block reports just its own pending counter, while the full lists appear in the
    // fixture's block, where the master is.
    EXPECT_TRUE(HasLine(other, "   *** Pending Action ***\n counter = 0\nTotal Dump State is done in other block "));
    EXPECT_TRUE(HasLine(block, "   *** Running Actions ***\n   *** Pending Actions ***\n   *** Currently Locked ***\n"));
    // A locked action of the other block is served by the master here.
    auto* action = new OpSeqActionLocked(false, "Remote");
    action->setParam(7);
    action->addLock(&pump, 0);
    action->forwardToDevice(pump.NewAction(71, 0));
    // The request crosses blocks: it is sent from the other block, locked by the master in the
    // fixture's block, as the trace there shows, and returned to the requester it came from.
    otherHost.requester->Execute(action);
    ASSERT_TRUE(otherHost.requester->WaitForCount(1));
    EXPECT_EQ(Lines{"7:0"}, otherHost.requester->Returned());
    EXPECT_TRUE(HasLine(block, "OpSeq - Locked OpSeqActionLocked Cmd: Remote dev: Pump"));
}

TEST(OpSeqActionLocked, InABlockWithoutLockingALockedActionComesBackAbortedInsteadOfBeingDropped)
{
    const int32_t block = OSUtil::CreateBlock("OpSeqNoLocking", 0, "", true);
    TestDevice vials(true, 1, "VialArray");
    RunInProcess(block, [&] {
        auto* action = new OpSeqActionLocked(false, "Nowhere");
        action->addLock(&vials, 0);
        // Executed directly in this process, so the answer arrives here as well. The handle then
        // owns the returned action and frees it.
        action->execute();
        SignalHandle<SigBase> back(ReceiveAny());
        auto* returned = signalCast<OpSeqActionLocked>(back.get());
        ASSERT_EQ(action, returned);
        EXPECT_EQ(OpSeqAction::RE_ABORTED, returned->getReply());
        // The locking device belongs to the block, so it is destroyed from inside it and before
        // the block is killed.
        OpSeqDeviceLocking::destroyInstance();
    });
    OSUtil::KillBlock(block);
}

// The end of the master's host frees every queued action, also one whose inner sequence is running:
// the sequence belongs to the device that runs it, which may still hand a dependant back to it.
TEST(OpSeqActionLocked, FreedWhileItsInnerSequenceRunsItLeavesTheSequenceToItsRunner)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("OpSeqLockedEnd", 0, "", true);
    RunInProcess(block, [&] {
        auto* locked = new OpSeqActionLocked(false, "Ending");
        locked->forwardToDevice(new OpSeqActionSerial());
        // The test stands in for the master: with its own process as addressee, start() sends the
        // envelope here.
        locked->setAddressee(OSUtil::GetCurrentPid());
        locked->start();
        auto* envelope = signalCast<OpSeqActionMasterLock>(ReceiveAny());
        ASSERT_NE(nullptr, envelope);
        // Taken out before the envelope is freed, so that the inner sequence outlives it. From
        // here on the test is the runner and has to free the sequence itself.
        auto* inner = signalCast<OpSeqActionComposite>(envelope->takeActionItem());
        envelope->free();
        ASSERT_NE(nullptr, inner);
        // The nested sequence goes to the block's serial device, which sends it back here.
        inner->executeDependant(0);
        // Freed while the nested sequence is still out at the serial device. The inner sequence
        // must survive this, because the nested one is handed back to it just below.
        locked->free();
        auto* back = signalCast<OpSeqAction>(ReceiveAny());
        ASSERT_NE(nullptr, back);
        inner->returnDependant(back);
        EXPECT_EQ(OpSeqAction::RA_DONE, inner->getReply());
        inner->free();
        OpSeqDeviceSerial::destroyInstance();
    });
    OSUtil::KillBlock(block);
    EXPECT_EQ(Lines{}, panics.Texts());
}

TEST(OpSeqActionLocked, LocksAreKeptOncePerDeviceAndElementAndAnUnlockableDevicePanics)
{
    PanicRecorder panics;
    TestDevice vials(true, 1, "VialArray");
    TestDevice fixed(true, 1, "Fixed", false);
    OpSeqActionLocked action(false, "Job");
    action.addLock(&vials, 1);
    // A repeated device and element adds nothing, so vials counts twice, for elements 1 and 0. The
    // device that is not lockable causes a panic but is still entered, which gives the three locks
    // expected below.
    action.addLock(&vials, 1);
    action.addLock(&vials, 0);
    action.addLock(&fixed, 0);
    EXPECT_EQ(3u, action.getLocks().size());
    EXPECT_EQ(Lines{"NOT lockable: Fixed"}, panics.Texts());
    EXPECT_EQ("OpSeqActionLocked Cmd: Job", action.describe());
    std::string name;
    // The name is appended to what the string already holds, without a separator. The element 3 is
    // written for "ValveArray" but left out for "Valve".
    OpSeqDeviceLockingMaster::appendLockName(name, "ValveArray", 3);
    OpSeqDeviceLockingMaster::appendLockName(name, "Valve", 3);
    EXPECT_EQ("ValveArray[3]Valve", name);
}
}  // namespace
