/*
 * Runs a DynamicMiscBase process in a block made for each fixture test, sends it time signals and
 * checks what it passes on and which events it raises. The test's own thread is entered as
 * "StaticMiscBase" in the init signal, so a forwarded time lands in the test's queue, while events
 * are collected in a locked list shared by the tests. The tests receive the forwarded time first
 * and then read the list without a further wait, so they count on the event being raised before
 * the time goes on.
 */
#include "AppProcess.h"
#include "DynamicMiscBase.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "GPFunctionSignal.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace
{
// The events raised through the installed sender.
struct RaisedEvents
{
    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    // Touched only with lock() held, since record() may run on another thread than the take() of
    // the test.
    static std::vector<std::vector<int32_t>>& list()
    {
        static std::vector<std::vector<int32_t>> events;
        return events;
    }
    // The last three arguments are dropped, so a test can compare only type, number and parameter.
    static uint8_t record(int32_t type, int32_t number, int32_t parameter, int32_t, int32_t, bool)
    {
        std::lock_guard<std::mutex> guard(lock());
        list().push_back({type, number, parameter});
        return 1;
    }
    // Swapping with an empty vector hands over the events and clears the list in one locked step,
    // so no event is lost or seen twice. The list outlives the fixture, which is why the
    // constructor also calls this to drop leftovers.
    static std::vector<std::vector<int32_t>> take()
    {
        std::lock_guard<std::mutex> guard(lock());
        std::vector<std::vector<int32_t>> taken;
        taken.swap(list());
        return taken;
    }
};

// A process of a module core started through INIT phase 1; the test's thread plays "StaticMiscBase".
class DynamicMiscBaseTest : public ::testing::Test
{
protected:
    DynamicMiscBaseTest() : block(OSUtil::CreateBlock("DynamicMiscBaseTestBlock", 0, "", true))
    {
        EventSignal::setSendEventHandlers(&RaisedEvents::record, [](EventSignal* signal) { signal->free(); });
        RaisedEvents::take();
        // Read here because inside the lambda the current pid would be the runner's.
        const int32_t testPid = OSUtil::GetCurrentPid();
        FunctionProcess runner(
            "DynamicMiscBaseTestRunner",
            [&] {
                initSignal = new InitSignal(block, 0);
                initSignal->setPid("StaticMiscBase", testPid);
                // Set just around the constructor, then back to null so that no later process
                // picks up this test's signal.
                AppProcess::SetInitSignal(initSignal);
                process = std::make_unique<DynamicMiscBase>(4);
                AppProcess::SetInitSignal(nullptr);
                process->Start();
                runInitPhase(1, initSignal);
            },
            block);
        // The members are filled on the runner's thread; the test bodies may use them only after
        // this wait.
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    ~DynamicMiscBaseTest() override
    {
        // The process goes first, while the init signal, the handlers and the block it runs in
        // still exist.
        process.reset();
        initSignal->free();
        EventSignal::setSendEventHandlers(nullptr, nullptr);
        OSUtil::KillBlock(block);
    }

    // The time that reached "StaticMiscBase"; -1 when none did.
    static int32_t TimeAtStaticMiscBase()
    {
        SignalHandle<GPFunctionSignal> sent = ReceiveSignal<GPFunctionSignal>(WAIT_UNTIL_BOUND_MS);
        if (sent == nullptr)
            return -1;
        EXPECT_EQ(DynamicMiscBase::FUNCTION_STATIC_TIME, sent->getFunction());
        return sent->getValue();
    }

    int32_t block;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<DynamicMiscBase> process;
};

TEST_F(DynamicMiscBaseTest, ASetTimeRaisesTheTimeEventAndGoesOnToTheStaticCore)
{
    EXPECT_EQ(OSUtil::GetCurrentPid(), process->getStaticMiscBasePid());
    OSUtil::Send(new GPFunctionSignal(DynamicMiscBase::FUNCTION_SET_TIME, 1700000000, 0, ""), process->GetPid());
    EXPECT_EQ(1700000000, TimeAtStaticMiscBase());
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{'V', 170, 1700000000}}), RaisedEvents::take());
}

TEST_F(DynamicMiscBaseTest, ADistributedTimeGoesOnWithoutAnEvent)
{
    OSUtil::Send(new GPFunctionSignal(DynamicMiscBase::FUNCTION_DISTRIBUTE_TIME, 1234, 0, ""), process->GetPid());
    EXPECT_EQ(1234, TimeAtStaticMiscBase());
    EXPECT_TRUE(RaisedEvents::take().empty());
}

TEST_F(DynamicMiscBaseTest, AnotherFunctionIsNotTakenForATime)
{
    OSUtil::Send(new GPFunctionSignal(DynamicMiscBase::FUNCTION_STATIC_TIME, 99, 0, ""), process->GetPid());
    OSUtil::Send(new GPFunctionSignal(DynamicMiscBase::FUNCTION_DISTRIBUTE_TIME, 5, 0, ""), process->GetPid());
    // Handled in order: the first reaching the static core is the second one.
    EXPECT_EQ(5, TimeAtStaticMiscBase());
    EXPECT_TRUE(RaisedEvents::take().empty());
}

// Counts are compared with those read at the start, so instances alive elsewhere do not matter.
// With allBefore 0 and moduleBefore 0, the type-3 process gets instance 1 and the type-6 one
// instance 2, but only the first raises the module count, to 1. Leaving the scope brings both
// counts back.
TEST(DynamicMiscBaseCountTest, ProcessesAreNumberedAndCountedByCoreKind)
{
    PanicRecorder panics;
    const uint8_t allBefore = DynamicMiscBase::allCount();
    const uint8_t moduleBefore = DynamicMiscBase::moduleCoreCount();
    {
        DynamicMiscBase module(3);
        DynamicMiscBase slave(6);
        EXPECT_EQ(allBefore + 1, module.getInstance());
        EXPECT_EQ(allBefore + 2, slave.getInstance());
        EXPECT_EQ(moduleBefore + 1, DynamicMiscBase::moduleCoreCount());
        EXPECT_EQ(allBefore + 2, DynamicMiscBase::allCount());
    }
    EXPECT_EQ(moduleBefore, DynamicMiscBase::moduleCoreCount());
    EXPECT_EQ(allBefore, DynamicMiscBase::allCount());
    EXPECT_TRUE(panics.Texts().empty());
    {
        DynamicMiscBase wrong(2);
    }
    EXPECT_EQ((std::vector<std::string>{"Unexpected core type"}), panics.Texts());
}
}  // namespace
