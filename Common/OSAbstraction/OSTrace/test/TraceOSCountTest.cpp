/*
 * Checks the counts that TraceOS keeps for signals: how many of a class are alive, the highest
 * number so far, and how many each pid owns or has queued. The counters are static and shared by
 * the whole program, so most tests read a starting value and compare differences. The fixture
 * keeps the statistics on for its tests, while a separate test checks that nothing moves when they
 * are off. The test that fills the process table does so in a child process.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "SigContainer.h"
#include "SigFast.h"
#include "SigSyncAck.h"
#include "SignalType.h"
#include "TraceOS.h"

namespace {

// A signal class beyond the last class slot.
class TestHighNumberSig : public SigBase {
    TYPED_OBJECT(TestHighNumberSig)
};

}  // namespace

// Class number 2500 lies above the last slot, 1999, so objects of this class are counted there.
TYPED_OBJECT_DEFINE(TestHighNumberSig, SigBase, SignalType::KIND_SIGNAL, 2500, "TestHighNumberSig",
                    &newTypedObject<TestHighNumberSig>)

namespace {

// Switches the statistics on for one test.
class TraceOSCountTest : public ::testing::Test {
protected:
    // On before the test body reads its starting counts, and off again in the destructor, which
    // the test for switched-off statistics relies on.
    TraceOSCountTest() { TraceOS::SetSwitch(true); }
    ~TraceOSCountTest() override { TraceOS::SetSwitch(false); }
};

TEST_F(TraceOSCountTest, DerivedSignalCountsInEveryClassOfItsChainButSigBase)
{
    const int32_t containers = TraceOS::GetLiveCount(SigContainer::CLASS_ID);
    const int32_t syncAcks = TraceOS::GetLiveCount(SigSyncAck::CLASS_ID);
    const int32_t bases = TraceOS::GetLiveCount(SigBase::classId());
    {
        // One SigSyncAck raises the counts of SigContainer and SigSyncAck by one each, while the
        // count of SigBase stays as it was.
        SigSyncAck syncAck;
        EXPECT_EQ(TraceOS::GetLiveCount(SigContainer::CLASS_ID), containers + 1);
        EXPECT_EQ(TraceOS::GetLiveCount(SigSyncAck::CLASS_ID), syncAcks + 1);
        EXPECT_EQ(TraceOS::GetLiveCount(SigBase::classId()), bases);
        // At least, not equal: earlier signals of this class may have set a higher mark.
        EXPECT_GE(TraceOS::GetMostAlive(SigSyncAck::CLASS_ID), syncAcks + 1);
    }
    EXPECT_EQ(TraceOS::GetLiveCount(SigContainer::CLASS_ID), containers);
    EXPECT_EQ(TraceOS::GetLiveCount(SigSyncAck::CLASS_ID), syncAcks);
}

TEST_F(TraceOSCountTest, MostAliveKeepsTheHighWaterMark)
{
    const int32_t live = TraceOS::GetLiveCount(SigFast::CLASS_ID);
    {
        SigFast a, b, c;
        EXPECT_GE(TraceOS::GetMostAlive(SigFast::CLASS_ID), live + 3);
    }
    EXPECT_EQ(TraceOS::GetLiveCount(SigFast::CLASS_ID), live);
    // The three signals are gone and the live count is back at its start, but the high-water mark
    // must not fall with it.
    EXPECT_GE(TraceOS::GetMostAlive(SigFast::CLASS_ID), live + 3);
}

TEST_F(TraceOSCountTest, HighClassNumbersShareTheLastSlot)
{
    // The slot is the class number, capped at 1999: 2500 becomes 1999, while 1998 keeps its own
    // slot.
    EXPECT_EQ(TraceOS::GetClassSlot(2500), 1999u);
    EXPECT_EQ(TraceOS::GetClassSlot(1999), 1999u);
    EXPECT_EQ(TraceOS::GetClassSlot(1998), 1998u);
    const int32_t shared = TraceOS::GetLiveCount(1999);
    {
        TestHighNumberSig high;
        EXPECT_EQ(TraceOS::GetLiveCount(1999), shared + 1);
        // The query goes through the same cap, so asking for 2500 reads the counter of slot 1999.
        EXPECT_EQ(TraceOS::GetLiveCount(2500), shared + 1);
    }
    EXPECT_EQ(TraceOS::GetLiveCount(1999), shared);
}

TEST_F(TraceOSCountTest, SendAndReceiveMoveTheSignalBetweenOwnerAndQueue)
{
    const int32_t self = OSUtil::GetCurrentPid();
    // Created before the starting counts are read, so owned already includes this signal. That is
    // why the count ends at owned - 1 after the free.
    SigBase* signal = new SigBase();
    const int32_t owned = TraceOS::GetOwnedCount(self);
    const int32_t inQueues = TraceOS::GetOwnedCount(-1);
    const int32_t queued = TraceOS::GetQueuedCount(self);

    // The process sends to itself. The signal leaves its owner, is counted under the pseudo owner
    // -1 for signals in queues, and adds one to the receiver's queued count.
    signal->Send(self);
    EXPECT_EQ(TraceOS::GetOwnedCount(self), owned - 1);
    EXPECT_EQ(TraceOS::GetOwnedCount(-1), inQueues + 1);
    EXPECT_EQ(TraceOS::GetQueuedCount(self), queued + 1);

    SigBase* received = OSUtil::Receive(nullptr, 1000);
    // Receive must give back the very object that was sent. The test stops here otherwise, since
    // the pointer is used and freed below.
    ASSERT_EQ(received, signal);
    EXPECT_EQ(TraceOS::GetOwnedCount(self), owned);
    EXPECT_EQ(TraceOS::GetOwnedCount(-1), inQueues);
    EXPECT_EQ(TraceOS::GetQueuedCount(self), queued);

    received->free();
    EXPECT_EQ(TraceOS::GetOwnedCount(self), owned - 1);
}

TEST_F(TraceOSCountTest, OwnerAccountingSteps)
{
    // Pids of this test only.
    const int32_t a = 0x7A000001;
    const int32_t b = 0x7A000002;
    // Owner 0 stands for no owner: a move from 0 gives a its first signal, and the move to 0
    // further down takes the last one from b.
    TraceOS::MoveSignalOwner(0, a);
    EXPECT_EQ(TraceOS::GetOwnedCount(a), 1);
    // A send in its two steps: the signal goes from a to the queues, then is counted as queued for
    // b.
    TraceOS::MoveSignalOwner(a, -1);
    TraceOS::CountSignalQueued(b);
    EXPECT_EQ(TraceOS::GetOwnedCount(a), 0);
    EXPECT_EQ(TraceOS::GetQueuedCount(b), 1);
    // Taking a signal out of the queues also lowers the queued count of the new owner, here from 1
    // to 0, with no separate call.
    TraceOS::MoveSignalOwner(-1, b);
    EXPECT_EQ(TraceOS::GetOwnedCount(b), 1);
    EXPECT_EQ(TraceOS::GetQueuedCount(b), 0);
    TraceOS::MoveSignalOwner(b, 0);
    EXPECT_EQ(TraceOS::GetOwnedCount(b), 0);
    // Pid 0 is not counted, so its queued count stays 0.
    TraceOS::CountSignalQueued(0);
    EXPECT_EQ(TraceOS::GetQueuedCount(0), 0);
}

TEST_F(TraceOSCountTest, CountsStayExactWhenManyThreadsMakeAndEndSignals)
{
    // Four threads make and free 500 SigFast each, 2000 in all. A lost update in either direction
    // would leave the counts away from these starting values.
    const int32_t live = TraceOS::GetLiveCount(SigFast::CLASS_ID);
    const int32_t containers = TraceOS::GetLiveCount(SigContainer::CLASS_ID);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                SigFast* fast = new SigFast();
                fast->InsertSignal(new SigBase());
                fast->free();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(TraceOS::GetLiveCount(SigFast::CLASS_ID), live);
    EXPECT_EQ(TraceOS::GetLiveCount(SigContainer::CLASS_ID), containers);
    // The threads need not overlap, so one more than the start is the most that can be demanded of
    // the mark.
    EXPECT_GE(TraceOS::GetMostAlive(SigFast::CLASS_ID), live + 1);
}

TEST(TraceOSCountOffTest, NothingIsCountedWhileTheStatisticsAreOff)
{
    // A precondition: with the statistics left on by an earlier test, the comparisons below would
    // fail.
    ASSERT_FALSE(TraceOS::GetSwitch());
    const int32_t containers = TraceOS::GetLiveCount(SigContainer::CLASS_ID);
    const int32_t most = TraceOS::GetMostAlive(SigContainer::CLASS_ID);
    const uint32_t known = TraceOS::GetKnownPids();
    {
        SigFast fast;
        // While the statistics are off, a new owner must neither enter its pid in the process
        // table nor gain an owned signal.
        fast.setOwner(0x7B000001, 0x7B000002);
        EXPECT_EQ(TraceOS::GetLiveCount(SigContainer::CLASS_ID), containers);
        fast.setOwner(OSUtil::GetCurrentPid(), 0);
    }
    EXPECT_EQ(TraceOS::GetLiveCount(SigContainer::CLASS_ID), containers);
    EXPECT_EQ(TraceOS::GetMostAlive(SigContainer::CLASS_ID), most);
    EXPECT_EQ(TraceOS::GetKnownPids(), known);
    EXPECT_EQ(TraceOS::GetOwnedCount(0x7B000001), 0);
}

// The process slots are searched in an order that keeps busy pids in front; after 849 pids all
// further ones share the last slot. Runs in a child process, since it fills the table for good.
TEST(TraceOSCountDeathTest, ProcessSlotsFillUpAndBusyPidsMoveForward)
{
    // With no pid known at the start, storedHere is 849: the first 849 pids get slots of their own
    // and the other 900 - 849 = 51 share the last one, so each of those reads 51. The child hands
    // its result to the parent as its exit code, 0 for success.
    EXPECT_EXIT(
        {
            TraceOS::SetSwitch(true);
            const uint32_t known = TraceOS::GetKnownPids();
            const int32_t first = 0x7C000000;
            for (int32_t i = 0; i < 900; ++i) {
                // Counting a queued signal for an unknown pid also enters that pid in the table,
                // with a count of 1.
                TraceOS::CountSignalQueued(first + i);
            }
            bool ok = TraceOS::GetKnownPids() == TraceOS::PROCESS_SLOTS - 1;
            const uint32_t storedHere = TraceOS::PROCESS_SLOTS - 1 - known;
            // Pids beyond the 849th share one slot.
            ok = ok && TraceOS::GetQueuedCount(first + static_cast<int32_t>(storedHere)) == 900 - static_cast<int32_t>(storedHere);
            ok = ok && TraceOS::GetQueuedCount(first + 899) == TraceOS::GetQueuedCount(first + 880);
            // The last stored pid, looked up often, moves toward the front without losing its counts.
            const int32_t busy = first + static_cast<int32_t>(storedHere) - 1;
            for (int i = 0; i < 200; ++i) {
                // 200 calls on top of the one from the filling loop give 201. The count of the
                // first pid must still be 1, so moving a slot must not mix up the counts of its
                // neighbours.
                TraceOS::CountSignalQueued(busy);
            }
            ok = ok && TraceOS::GetQueuedCount(busy) == 201;
            ok = ok && TraceOS::GetQueuedCount(first) == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
