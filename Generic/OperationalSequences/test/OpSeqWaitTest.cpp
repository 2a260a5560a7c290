/*
 * Tests waiting on three levels: the list that counts waits down, driven by direct calls of tick;
 * the wait action by itself; and the wait device, driven by signals in a block with a running
 * core. In the device tests a wait is executed and received in the same process, and its param
 * serves as a tag that tells which wait came back.
 */
#include "OpSeqActionWait.h"
#include "OpSeqDeviceWait.h"
#include "OpSeqTestSupport.h"
#include "OpSeqWaitList.h"

#include "AbortSignal.h"
#include "CoreConfiguration.h"
#include "OSUtilSignal.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Lines = std::vector<std::string>;

TEST(OpSeqWaitList, AWaitIsDueOnTheTickOfItsWholePeriodsPlusOne)
{
    struct Case
    {
        uint32_t waitMs;
        int dueOnTick;
    };
    // With a period of 100 ms the due tick is waitMs / 100, rounded down, plus 1: 199 gives 1 + 1
    // = 2 and 1000 gives 10 + 1 = 11.
    const Case cases[] = {{0, 1}, {99, 1}, {100, 2}, {199, 2}, {200, 3}, {1000, 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.waitMs);
        OpSeqWaitList list(100);
        OpSeqActionWait wait(c.waitMs);
        list.add(&wait);
        int tick = 0;
        // Counts the ticks that return nothing, so the due tick is one more: a wait of 99 ms
        // leaves on the first call, with tick still 0. The bound of 100 ends the loop if the wait
        // never comes out.
        while (list.tick().empty() && tick < 100)
            ++tick;
        EXPECT_EQ(c.dueOnTick, tick + 1);
        EXPECT_TRUE(list.entries().empty());
    }
}

TEST(OpSeqWaitList, WaitsDueOnOneTickLeaveInOrderOfArrivalAndTheDumpShowsWhatIsLeft)
{
    OpSeqWaitList list(100);
    OpSeqActionWait first(300);
    OpSeqActionWait second(300);
    OpSeqActionWait longer(1000);
    list.add(&longer);
    list.add(&first);
    list.add(&second);
    EXPECT_TRUE(list.tick().empty());
    // One tick has taken 100 ms from each wait: 1000 leaves 900 and 300 leaves 200. The number in
    // front is the place in the list, counted from 0 in order of arrival.
    EXPECT_EQ((Lines{"0: 1000ms 900ms left.", "1: 300ms 200ms left.", "2: 300ms 200ms left."}), list.dumpLines());
    EXPECT_TRUE(list.tick().empty());
    EXPECT_TRUE(list.tick().empty());
    // This is the fourth tick, 300 / 100 + 1. After the third one the two waits had no time left
    // but were still in the list.
    EXPECT_EQ((std::vector<OpSeqActionWait*>{&first, &second}), list.tick());
    EXPECT_EQ(Lines{"0: 1000ms 600ms left."}, list.dumpLines());
}

TEST(OpSeqWaitList, AnAbortTakesEveryWaitButThoseOfARunningAtomicSequence)
{
    OpSeqWaitList list(100);
    OpSeqActionWait plain(500);
    OpSeqActionWait atomic(500);
    OpSeqActionWait pending(500);
    atomic.setAtomicRunning();
    pending.setAtomic();
    list.add(&plain);
    list.add(&atomic);
    list.add(&pending);
    // Being marked atomic is not enough to stay: pending is taken like plain, and the wait whose
    // atomic sequence is already running remains.
    EXPECT_EQ((std::vector<OpSeqActionWait*>{&plain, &pending}), list.takeAbortable());
    ASSERT_EQ(1u, list.entries().size());
    EXPECT_EQ(&atomic, list.entries().front().action);
}

TEST(OpSeqActionWait, PrintsItsTimeAndClonesWithIt)
{
    OpSeqActionWait wait(250);
    // Position 0 means that the text starts this way; what follows it is left open.
    EXPECT_EQ(0u, wait.printParams("").find("OpSeqActionWait, 250msOpSeqActionWait, reply 0"));
    SignalHandle<OpSeqActionWait> copy(wait.cloneAction());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(250u, copy->getWaitTime());
    EXPECT_EQ(45u, OpSeqActionWait::classId());
}

// A block with a running core (its interrupts open), so that the block's wait device ticks, and a
// collecting trace output.
class OpSeqDeviceWaitTest : public ::testing::Test
{
protected:
    OpSeqDeviceWaitTest() : block("OpSeqDeviceWaitTest")
    {
        block.Run([&] {
            core = std::make_unique<CoreConfiguration>("OpSeqWaitCore");
            core->SetInterruptsOpen(true);
        });
    }
    ~OpSeqDeviceWaitTest() override
    {
        block.Run([&] {
            OpSeqDeviceWait::destroyInstance();
            core.reset();
        });
    }

    // Executes the waits in a process of the block and answers "<param>:<reply>" of each as it comes
    // back; between executes runs the function given for that index.
    Lines Run(std::vector<OpSeqAction*> waits, const std::function<void()>& afterExecute = {})
    {
        Lines back;
        // Executing and receiving share one process because the waits come back to the process
        // that executed them.
        block.Run([&] {
            for (OpSeqAction* wait : waits)
                wait->execute();
            // Runs once, after the last execute and before the first receive, so what it sends to
            // the device is queued behind all the waits.
            if (afterExecute)
                afterExecute();
            back = Receive(waits.size());
        });
        return back;
    }

    // In a process of the block: "<param>:<reply>" of the next count actions that come back to it.
    static Lines Receive(size_t count)
    {
        Lines back;
        for (size_t i = 0; i < count; ++i)
        {
            SignalHandle<SigBase> returned(ReceiveAny());
            auto* action = signalCast<OpSeqAction>(returned.get());
            EXPECT_NE(nullptr, action);
            // A signal that is no action fails the check above and adds no entry, which leaves the
            // answer shorter than count.
            if (action != nullptr)
                back.push_back(std::to_string(action->getParam()) + ":" + std::to_string(action->getReply()));
        }
        return back;
    }

    static OpSeqActionWait* Wait(uint32_t ms, int32_t tag)
    {
        auto* wait = new OpSeqActionWait(ms);
        wait->setParam(tag);
        return wait;
    }

    TraceServerFixture server;
    TraceTestBlock block;
    std::unique_ptr<CoreConfiguration> core;
};

TEST_F(OpSeqDeviceWaitTest, WaitsComeBackDoneShortestFirst)
{
    // The wait of 150 ms needs two ticks and the one of 0 ms needs one, so the second overtakes
    // the first.
    EXPECT_EQ((Lines{"2:0", "1:0"}), Run({Wait(150, 1), Wait(0, 2)}));
}

TEST_F(OpSeqDeviceWaitTest, OnTestTimeEachTimeOverSignalIsOneTick)
{
    Lines first;
    Lines second;
    block.Run([&] {
        OpSeqDeviceWait* device = OpSeqDeviceWait::instance();
        device->setTestTime(true);
        // Sent to the same process as the waits, so ticks and waits are handled in the order in
        // which they are issued here.
        auto tick = [&] { OSUtil::Send(new TimeOverSignal(0, nullptr, OpSeqDeviceWait::PERIOD_MS, 0), device->GetPid()); };
        // The 300 ms wait is due on the fourth tick, the 0 ms one on the first tick after it arrived.
        Wait(300, 1)->execute();
        tick();
        tick();
        // Two ticks are queued ahead of this wait, so the third tick is the first one that counts
        // for it.
        Wait(0, 2)->execute();
        tick();
        // Taken before the fourth tick is sent, so the 300 ms wait cannot be the one received
        // here.
        first = Receive(1);
        tick();
        second = Receive(1);
    });
    EXPECT_EQ(Lines{"2:0"}, first);
    EXPECT_EQ(Lines{"1:0"}, second);
}

TEST_F(OpSeqDeviceWaitTest, AnAbortSendsBackAllButTheRunningAtomicWaitAndRefusesNewOnesUntilDone)
{
    OpSeqActionWait* atomic = Wait(100, 3);
    atomic->setAtomic();
    const Lines back = Run({Wait(60000, 1), Wait(60000, 2), atomic}, [] {
        // The device takes its signals in order: the abort after the three waits.
        OSUtil::Send(new AbortBegin(), OpSeqDeviceWait::instance()->GetPid());
    });
    // Reply 2 marks a wait sent back by the abort, reply 0 one that ran its time. The two waits of
    // 60000 ms return at once, while the atomic one stays until its 100 ms are over and so comes
    // last.
    EXPECT_EQ((Lines{"1:2", "2:2", "3:0"}), back);
    // The abort is still open, so even a wait of 0 ms is refused with reply 2.
    EXPECT_EQ(Lines{"4:2"}, Run({Wait(0, 4)}));
    // Queued before the next wait is executed, so the device has left the abort when wait 5
    // arrives.
    block.Run([] { OSUtil::Send(new AbortDone(), OpSeqDeviceWait::instance()->GetPid()); });
    EXPECT_EQ(Lines{"5:0"}, Run({Wait(0, 5)}));
}

TEST_F(OpSeqDeviceWaitTest, TheTraceProcessWritesTheDeviceLinesLateAndOnlyWhileItsScopeIsOn)
{
    EXPECT_EQ(Lines{"1:0"}, Run({Wait(0, 1)}));
    // That a line is missing cannot be waited for, so the output up to a marker is collected and
    // searched.
    const Lines quiet = LinesUntilMarker(block, "first marker");
    EXPECT_TRUE(std::none_of(quiet.begin(), quiet.end(), [](const std::string& line) { return line.find("LATE: ") != std::string::npos; }));

    block.Run([] { TraceServer::ExecuteCommand("set OpSeqTraceProcess stream level 3"); });
    EXPECT_EQ(Lines{"2:0"}, Run({Wait(0, 2)}));
    // The wait may be back before its trace lines are written, so the test polls for the line
    // about sending before it collects the rest.
    ASSERT_TRUE(WaitUntil([&] {
        const Lines lines = block.Lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("LATE: OpSeqDeviceWait::intHandler(): sending ") != std::string::npos;
        });
    }));
    const Lines lines = LinesUntilMarker(block, "second marker");
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("LATE: OpSeqDeviceWait::sigHandler(OpSeqDeviceWait* "));
    EXPECT_TRUE(has("LATE: OpSeqDeviceWait::traceDumpStorage():"));
    // The dumped entry of the 0 ms wait: place 0, a wait time of 0 ms and nothing left.
    EXPECT_TRUE(has("LATE: 0: 0ms 0ms left."));
    EXPECT_TRUE(has("LATE: OpSeqActionWait, 0msOpSeqActionWait, reply 0"));
}
}  // namespace
