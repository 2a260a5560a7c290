#include "InlineDelivery.h"

#include "VeltoRouterChangeSig.h"

#include "BusTestSupport.h"
#include "FunctionProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A process that takes its signals through an InlineDelivery and records, for each change signal, its
// node number and the thread it was handled on. On node 1 it passes a signal with node passOn on to its
// peer, if it has one.
class Target : public RunnableObject
{
public:
    struct Handled
    {
        uint32_t node;
        std::thread::id thread;
        // Handlers of this process that had begun and not ended when this one began.
        int enclosing;
    };

    void onThreadStart() override
    {
        std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
        ownThread = std::this_thread::get_id();
        delivery.SetRunning(true);
    }
    void onThreadEnd() override
    {
        std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
        delivery.SetRunning(false);
    }
    int dispatchSignal(SigBase* signal) override { return delivery.Dispatch(signal); }
    void sigHandler(SigBase* received) override
    {
        SignalHandle<VeltoRouterChangeSig> change(signalCast<VeltoRouterChangeSig>(received));
        const int enclosing = inside++;
        if (change->GetNode() == 1 && peer != nullptr)
            peer->delivery.Deliver(peer->pid, new VeltoRouterChangeSig(0, passOn, 0));
        {
            std::lock_guard<std::mutex> guard(lock);
            handled.push_back({change->GetNode(), std::this_thread::get_id(), enclosing});
        }
        --inside;
    }
    std::vector<Handled> Records()
    {
        std::lock_guard<std::mutex> guard(lock);
        return handled;
    }
    bool WaitForCount(size_t count)
    {
        return WaitUntil([&] { return Records().size() >= count; });
    }

    InlineDelivery delivery{*this};
    int32_t pid = -1;
    Target* peer = nullptr;
    uint32_t passOn = 0;
    std::atomic<std::thread::id> ownThread;

private:
    int inside = 0;
    std::mutex lock;
    std::vector<Handled> handled;
};

SigBase* Change(uint32_t node)
{
    return new VeltoRouterChangeSig(0, node, 0);
}
} // namespace

TEST(InlineDelivery, TheSignalsOfTwoDeliverersKeepTheirOrderAndGoInlineOnceNoneWaits)
{
    Target target;
    BusProcess process(target, "InlineTarget", false);
    target.pid = process.pid;
    std::atomic<bool> queued{false};
    std::atomic<bool> go{false};
    std::atomic<std::thread::id> secondThread;
    // The first deliverer's signal and then the second's wait in the queue while the target is not
    // running; once both are handled, the second's next one runs on its own thread.
    FunctionProcess first("InlineFirst", [&] { target.delivery.Deliver(target.pid, Change(10)); });
    ASSERT_TRUE(WaitUntil([&] { return first.Finished(); }));
    FunctionProcess second("InlineSecond", [&] {
        secondThread = std::this_thread::get_id();
        target.delivery.Deliver(target.pid, Change(20));
        queued = true;
        WaitUntil([&] { return go.load(); });
        target.delivery.Deliver(target.pid, Change(21));
    });
    ASSERT_TRUE(WaitUntil([&] { return queued.load(); }));
    OSUtil::StartProcess(target.pid);
    ASSERT_TRUE(target.WaitForCount(2));
    go = true;
    ASSERT_TRUE(target.WaitForCount(3));
    const std::vector<Target::Handled> handled = target.Records();
    ASSERT_EQ(3u, handled.size());
    EXPECT_EQ(10u, handled[0].node);
    EXPECT_EQ(20u, handled[1].node);
    EXPECT_EQ(21u, handled[2].node);
    EXPECT_EQ(target.ownThread.load(), handled[0].thread);
    EXPECT_EQ(target.ownThread.load(), handled[1].thread);
    EXPECT_EQ(secondThread.load(), handled[2].thread);
}

TEST(InlineDelivery, ASignalBackToAProcessWhoseHandlerRunsWaitsInItsQueue)
{
    // A runs on the deliverer's thread and passes a signal to B, which runs there as well and passes
    // one back to A, whose handler is still running: that one goes to A's queue and runs after it.
    Target a, b;
    BusProcess processA(a, "InlineA");
    BusProcess processB(b, "InlineB");
    a.pid = processA.pid;
    b.pid = processB.pid;
    a.peer = &b;
    a.passOn = 1;
    b.peer = &a;
    b.passOn = 2;
    const auto started = [](const Target& target) { return target.ownThread.load() != std::thread::id(); };
    ASSERT_TRUE(WaitUntil([&] { return started(a) && started(b); }));
    std::atomic<std::thread::id> delivererThread;
    FunctionProcess deliverer("InlineDeliverer", [&] {
        delivererThread = std::this_thread::get_id();
        a.delivery.Deliver(a.pid, Change(1));
    });
    ASSERT_TRUE(a.WaitForCount(2));
    ASSERT_TRUE(b.WaitForCount(1));
    const std::vector<Target::Handled> handledA = a.Records();
    const std::vector<Target::Handled> handledB = b.Records();
    ASSERT_EQ(2u, handledA.size());
    ASSERT_EQ(1u, handledB.size());
    EXPECT_EQ(1u, handledA[0].node);
    EXPECT_EQ(delivererThread.load(), handledA[0].thread);
    EXPECT_EQ(1u, handledB[0].node);
    EXPECT_EQ(delivererThread.load(), handledB[0].thread);
    EXPECT_EQ(2u, handledA[1].node);
    EXPECT_EQ(a.ownThread.load(), handledA[1].thread);
    EXPECT_EQ(0, handledA[1].enclosing);
}
