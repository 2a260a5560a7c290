// The result command-unit process: an allocation waits for the result process to open read access
// while the process goes on serving, a close of the socket ends the wait (a late opening is closed
// again), allocations behind it wait their turn, and a refusal refuses the unit.
#include "AllocCuSig.h"
#include "CloseCuSig.h"
#include "CloseResultCuSignal.h"
#include "CuTestSupport.h"
#include "FunctionProcess.h"
#include "OpenResultCuSignal.h"
#include "ResultCuProcess.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
// In the place of "ResultDataSignalProcess": it holds every open until the test answers it and keeps
// the CU id of every close.
class ResultProcessStandIn
{
public:
    explicit ResultProcessStandIn(int32_t block) : process("ResultStandIn", [this] { Run(); }, block) {}
    ~ResultProcessStandIn()
    {
        std::lock_guard<std::mutex> guard(mutex);
        opens.clear();
    }
    int32_t Pid() const { return process.Pid(); }
    size_t HeldOpens()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return opens.size();
    }
    // Answers the oldest held open with the result.
    void Answer(int32_t result)
    {
        std::lock_guard<std::mutex> guard(mutex);
        SignalHandle<OpenResultCuSignal> open = std::move(opens.front());
        opens.erase(opens.begin());
        open->SetResult(result);
        open.release()->ReturnToSender();
    }
    std::vector<int32_t> Closed()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return closed;
    }

private:
    void Run()
    {
        for (;;)
        {
            SignalHandle<> signal(OSUtil::Receive(nullptr, -1));
            std::lock_guard<std::mutex> guard(mutex);
            if (signalCast<OpenResultCuSignal>(signal.get()) != nullptr)
                opens.emplace_back(static_cast<OpenResultCuSignal*>(signal.release()));
            else if (auto* close = signalCast<CloseResultCuSignal>(signal.get()))
                closed.push_back(close->GetCuId());
        }
    }

    std::mutex mutex;
    std::vector<SignalHandle<OpenResultCuSignal>> opens;
    std::vector<int32_t> closed;
    FunctionProcess process;
};

class ResultCuProcessTest : public CuUnitTest
{
protected:
    ResultCuProcessTest()
    {
        standIn = std::make_unique<ResultProcessStandIn>(block);
        InBlock([&] { initSignal->setPid("ResultDataSignalProcess", standIn->Pid()); });
        StartBlock(
            [&] {
                units = std::make_unique<ResultCuProcess>("ResultCuTest", "SRC", 2, 100, 3, 1);
                units->Start();
            },
            6);
    }
    ~ResultCuProcessTest() override
    {
        units.reset();
        standIn.reset();
    }

    // An allocation asked from a process of its own, which waits for the answer: 1 granted, 0 refused.
    std::unique_ptr<FunctionProcess> AllocateAsync(uint32_t socket, int32_t controller, std::atomic<int>& granted)
    {
        return std::make_unique<FunctionProcess>(
            "Allocator", [&, socket, controller] { granted = Allocate(units->GetPid(), "SRC", socket, controller, 100, 0); },
            block);
    }

    std::unique_ptr<ResultProcessStandIn> standIn;
    std::unique_ptr<ResultCuProcess> units;
};

TEST_F(ResultCuProcessTest, ACloseEndsTheWaitForTheOpenAndTheAllocationsBehindItGetTheirTurn)
{
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    const auto firstAllocator = AllocateAsync(5, 1, first);
    ASSERT_TRUE(WaitUntil([&] { return standIn->HeldOpens() == 1; }));
    // Another controller's allocation waits behind the open under way.
    const auto secondAllocator = AllocateAsync(6, 2, second);
    InBlock([&] { Disconnect(units->GetPid(), 5); });
    // The close ends the wait: the first unit is refused; then the second one's open is asked.
    ASSERT_TRUE(WaitUntil([&] { return first.load() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return standIn->HeldOpens() == 2; }));
    EXPECT_EQ(-1, second.load());
    // The first open is granted after all: it is closed again at once.
    standIn->Answer(0);
    EXPECT_TRUE(WaitUntil([&] { return standIn->Closed() == std::vector<int32_t>{5}; }));
    standIn->Answer(0);
    EXPECT_TRUE(WaitUntil([&] { return second.load() == 1; }));
}

TEST_F(ResultCuProcessTest, ARefusalOfTheResultProcessRefusesTheUnit)
{
    std::atomic<int> granted{-1};
    const auto allocator = AllocateAsync(5, 1, granted);
    ASSERT_TRUE(WaitUntil([&] { return standIn->HeldOpens() == 1; }));
    standIn->Answer(10);
    EXPECT_TRUE(WaitUntil([&] { return granted.load() == 0; }));
    EXPECT_TRUE(standIn->Closed().empty());
}

TEST_F(ResultCuProcessTest, AnAllocationWaitingForItsOpenDoesNotHoldUpTheEndOfTheProcess)
{
    std::atomic<int> granted{-1};
    const auto allocator = AllocateAsync(5, 1, granted);
    ASSERT_TRUE(WaitUntil([&] { return standIn->HeldOpens() == 1; }));
    units.reset();
    EXPECT_EQ(-1, granted.load());
}
}  // namespace
