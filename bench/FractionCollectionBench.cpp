// The fraction collection's request queue and trigger map: request/reply pairs per second with a
// hardware side that returns every request at once; the heap in use after cycles of 10,000 requests
// queued before the hardware is ready and then sent (it must not grow); 10,000 pushes of mixed due times
// popped as they come due; clearing 1,000 triggers that keep 10.
#include <benchmark/benchmark.h>

#include <functional>
#include <malloc.h>
#include <memory>

#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWInterface.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionTrigger.h"
#include "FractionTriggerMap.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "WaitUntil.h"

namespace
{
constexpr int PAIRS_PER_ITERATION = 1000;
constexpr int PENDING_BEFORE_READY = 10000;
constexpr int TRIGGERS = 10000;
constexpr int CLEARED = 1000;
constexpr int KEPT = 10;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("FractionBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A block whose hardware side returns every request at once.
struct Bench
{
    Bench() : block(OSUtil::CreateBlock("FractionQueueBench", 0, "", true))
    {
        // Keeps nothing of what it answers, so that the heap shows the queue's own use.
        hardware = std::make_unique<FunctionProcess>(
            "FractionBenchHardware",
            [] {
                for (;;)
                    if (SigBase* request = OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER))
                        request->ReturnToSender();
            },
            block);
    }
    ~Bench()
    {
        hardware.reset();
        OSUtil::KillBlock(block);
    }

    // Makes the queue ready for the hardware side.
    void Ready(FractionCollectionHWInterface& queue) const
    {
        queue.setHWPid(hardware->Pid());
        FractionCollectionHWReadySig ready(1);
        queue.handleHWReady(&ready);
    }
    // Takes the reply of each request sent until the queue has none left.
    static void Drain(FractionCollectionHWInterface& queue, int count)
    {
        for (int reply = 0; reply < count; ++reply)
        {
            auto* back = static_cast<FractionCollectionHWIFSig*>(OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER));
            queue.handleReply(back, 1.0);
            delete back;
        }
    }

    const int32_t block;
    std::unique_ptr<FunctionProcess> hardware;
};

void RequestReplyPairs(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
        InBlock(bench.block, [&] {
            FractionCollectionHWInterface queue;
            bench.Ready(queue);
            for (int pair = 0; pair < PAIRS_PER_ITERATION; ++pair)
            {
                (void)queue.enqueueRequest(new FractionCollectionHWActivitySig(2, 0.0), 1.0);
                Bench::Drain(queue, 1);
            }
        });
    state.SetItemsProcessed(state.iterations() * PAIRS_PER_ITERATION);
}
BENCHMARK(RequestReplyPairs)->UseRealTime()->Unit(benchmark::kMillisecond);

void PendingBeforeReady(benchmark::State& state)
{
    Bench bench;
    size_t firstInUse = 0;
    size_t lastInUse = 0;
    for (auto _ : state)
    {
        InBlock(bench.block, [&] {
            FractionCollectionHWInterface queue;
            for (int request = 0; request < PENDING_BEFORE_READY; ++request)
                (void)queue.enqueueRequest(new FractionCollectionHWActivitySig(2, 0.0), 1.0);
            bench.Ready(queue);
            Bench::Drain(queue, PENDING_BEFORE_READY);
        });
        lastInUse = mallinfo2().uordblks;
        if (firstInUse == 0)
            firstInUse = lastInUse;
    }
    state.counters["heap_growth_bytes"] = static_cast<double>(lastInUse) - static_cast<double>(firstInUse);
}
BENCHMARK(PendingBeforeReady)->UseRealTime()->Unit(benchmark::kMillisecond);

void PushAndPopDue(benchmark::State& state)
{
    for (auto _ : state)
    {
        FractionTriggerMap map("ExecuteTriggers");
        for (int trigger = 0; trigger < TRIGGERS; ++trigger)
            map.pushTrigger(new FractionTrigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, (trigger * 7919) % 1000 / 10.0,
                                                0.0, 0.0, 0, 0.0, false));
        int popped = 0;
        for (double now = 0.0; popped < TRIGGERS; now += 0.5)
            while (FractionTrigger* due = map.popDueTrigger(now))
            {
                delete due;
                ++popped;
            }
        benchmark::DoNotOptimize(popped);
    }
}
BENCHMARK(PushAndPopDue)->Unit(benchmark::kMillisecond);

void ClearKeepingTen(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        FractionTriggerMap map("ExecuteTriggers");
        for (int trigger = 0; trigger < CLEARED; ++trigger)
            map.pushTrigger(new FractionTrigger(trigger % (CLEARED / KEPT) == 0
                                                    ? FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE
                                                    : FractionTrigger::TRIG_TYPE_TIME_NEXT,
                                                trigger * 0.1, 0.0, 0.0, 0, 0.0, false));
        state.ResumeTiming();
        map.clearList(1);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(ClearKeepingTen)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
