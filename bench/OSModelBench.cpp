// Costs of the OS model's process layer and signal passing, beside a bare hand-off between two threads.
// The ping-pongs and the rings give the median and 99th percentile of their round trips, quiet and beside
// busy loops on all cores but two (BUSY=<n> sets their number).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BusyLoops.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilFastSem.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RoundTripSamples.h"
#include "RunnableObject.h"
#include "SigBase.h"
#include "SigFast.h"
#include "SignalType.h"
#include "TypedObject.h"

namespace
{
class BenchSig : public SigBase
{
    TYPED_OBJECT(BenchSig)
};
TYPED_OBJECT_DEFINE(BenchSig, SigBase, SignalType::KIND_SIGNAL, "BenchSig")

// Sends every signal straight back.
class Echo : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override { signal->ReturnToSender(); }
};

// Waits for its kill request only.
class Idle : public RunnableObject
{
};

// A process of object, started and waited for until it runs; killed at the end.
class BenchProcess
{
public:
    BenchProcess(RunnableObject& object, const char* name) : pid(OSUtil::CreateProcess(&object, name, 4000, 20, 0, 0))
    {
        OSUtil::StartProcess(pid);
        (void)OSUtil::WaitForExecuting(&object, 5000, true);  // a time-out panics
    }
    ~BenchProcess() { (void)OSUtil::KillProcess(pid); }  // another process, no time limit: never false
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    const int32_t pid;
};

struct EchoProcess
{
    Echo echo;
    BenchProcess process{echo, "Echo"};
};

// The counter name as a rate: perIteration events in each iteration.
void SetRate(benchmark::State& state, const char* name, double perIteration)
{
    state.counters[name] =
        benchmark::Counter(perIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The round trips of the ping-pongs and the rings: enough for a 99th percentile.
constexpr int ROUND_TRIPS = 20000;
constexpr int RING_ROUND_TRIPS = 10000;

void SignalPingPong(benchmark::State& state)
{
    const BusyLoops busy(state.range(0) != 0);
    EchoProcess echo;
    SigBase* signal = new BenchSig();
    RoundTripSamples samples(ROUND_TRIPS);
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        OSUtil::Send(signal, echo.process.pid);
        signal = OSUtil::Receive(nullptr, -1);
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    signal->free();
    SetRate(state, "round trips/s", 1.0);
    samples.Report(state);
}
BENCHMARK(SignalPingPong)->Apply(BusyLoops::Arguments)->Iterations(ROUND_TRIPS)->UseRealTime();

void ConditionVariableHandOff(benchmark::State& state)
{
    const BusyLoops busy(state.range(0) != 0);
    RoundTripSamples samples(ROUND_TRIPS);
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0;  // 0 main, 1 partner, 2 stop
    std::thread partner([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            changed.wait(lock, [&] { return turn != 0; });
            if (turn == 2)
                return;
            turn = 0;
            changed.notify_all();
        }
    });
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        std::unique_lock<std::mutex> lock(mutex);
        turn = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return turn == 0; });
        lock.unlock();
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        turn = 2;
    }
    changed.notify_all();
    partner.join();
    SetRate(state, "round trips/s", 1.0);
    samples.Report(state);
}
BENCHMARK(ConditionVariableHandOff)->Apply(BusyLoops::Arguments)->Iterations(ROUND_TRIPS)->UseRealTime();

void SynchronousSend(benchmark::State& state)
{
    EchoProcess echo;
    SigBase* signal = new BenchSig();
    for (auto _ : state)
    {
        if (OSUtil::SendSynchronousSignal(signal, echo.process.pid, nullptr, -1) != OSUtil::SYNC_RETURNED)
        {
            state.SkipWithError("the signal did not come back");
            break;
        }
    }
    if (signal != nullptr)
        signal->free();
    SetRate(state, "round trips/s", 1.0);
}
BENCHMARK(SynchronousSend)->UseRealTime();

constexpr int RING_SIZE = 256;

// Passes every signal on to the next process of the ring.
class Forward : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override { OSUtil::Send(signal, next); }
    int32_t next = 0;
};

// A token round a ring of RING_SIZE processes and back to the caller; the time per hop. With a
// non-zero listing argument, another thread lists the processes all the while, which holds the table lock.
void TokenRing(benchmark::State& state)
{
    const BusyLoops busy(state.range(1) != 0);
    RoundTripSamples samples(RING_ROUND_TRIPS);
    std::atomic<bool> listing{state.range(0) != 0};
    std::thread lister([&listing] {
        while (listing)
            benchmark::DoNotOptimize(OSUtil::GetProcessEntries());
    });
    std::vector<Forward> forwards(RING_SIZE);
    std::vector<std::unique_ptr<BenchProcess>> ring;
    for (Forward& forward : forwards)
        ring.push_back(std::make_unique<BenchProcess>(forward, "Ring"));
    for (int index = 0; index < RING_SIZE; ++index)
        forwards[index].next = index + 1 < RING_SIZE ? ring[index + 1]->pid : OSUtil::GetCurrentPid();
    SigBase* signal = new BenchSig();
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        OSUtil::Send(signal, ring[0]->pid);
        signal = OSUtil::Receive(nullptr, -1);
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    signal->free();
    listing = false;
    lister.join();
    ring.clear();
    SetRate(state, "hops/s", RING_SIZE + 1.0);
    samples.Report(state);
}
BENCHMARK(TokenRing)
    ->ArgNames({"listing", "busy"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(RING_ROUND_TRIPS)
    ->UseRealTime();

// The same ring of bare threads, each handing the token on through the next one's mutex and condition.
void BareThreadRing(benchmark::State& state)
{
    const BusyLoops busy(state.range(0) != 0);
    RoundTripSamples samples(RING_ROUND_TRIPS);
    struct Slot
    {
        std::mutex mutex;
        std::condition_variable arrived;
        bool token = false;
        bool stop = false;
    };
    std::vector<Slot> slots(RING_SIZE + 1);  // the last slot is the caller's
    auto hand = [&slots](int index, bool stop) {
        Slot& slot = slots[index];
        {
            std::lock_guard<std::mutex> lock(slot.mutex);
            slot.token = true;
            slot.stop = stop;
        }
        slot.arrived.notify_one();
    };
    auto take = [&slots](int index) {
        Slot& slot = slots[index];
        std::unique_lock<std::mutex> lock(slot.mutex);
        slot.arrived.wait(lock, [&slot] { return slot.token; });
        slot.token = false;
        return slot.stop;
    };
    std::vector<std::thread> threads;
    for (int index = 0; index < RING_SIZE; ++index)
        threads.emplace_back([&, index] {
            for (bool stop = false; !stop;)
            {
                stop = take(index);
                hand(index + 1, stop);
            }
        });
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        hand(0, false);
        take(RING_SIZE);
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    hand(0, true);
    take(RING_SIZE);
    for (std::thread& thread : threads)
        thread.join();
    SetRate(state, "hops/s", RING_SIZE + 1.0);
    samples.Report(state);
}
BENCHMARK(BareThreadRing)->Apply(BusyLoops::Arguments)->Iterations(RING_ROUND_TRIPS)->UseRealTime();

void HuntAmong200(benchmark::State& state)
{
    int32_t block = OSUtil::CreateBlock("HuntBench", 0, "", false);
    std::vector<std::unique_ptr<Idle>> owners;
    std::vector<int32_t> pids;
    for (int index = 0; index < 200; ++index)
    {
        owners.push_back(std::make_unique<Idle>());
        pids.push_back(OSUtil::CreateProcess(owners.back().get(), ("Hunted" + std::to_string(index)).c_str(), 4000,
                                             25, block, 0));
    }
    int index = 0;
    for (auto _ : state)
    {
        int32_t pid = -1;
        std::string name = "Hunted" + std::to_string(index++ % 200);
        benchmark::DoNotOptimize(OSUtil::Hunt(name.c_str(), 0, &pid, nullptr));
    }
    for (int32_t pid : pids)
        (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
    OSUtil::KillBlock(block);
}
BENCHMARK(HuntAmong200);

// Create, start until the run loop runs, kill and wait for the end. The wait for the run loop spins on
// the owner state: WaitForExecuting polls every 4 ms and would measure its poll instead.
void CreateStartKill(benchmark::State& state)
{
    for (auto _ : state)
    {
        Idle owner;
        int32_t pid = OSUtil::CreateProcess(&owner, "Short", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        while (owner.state != OSUtil::STATE_RUNNING)
            std::this_thread::yield();
        (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
    }
}
BENCHMARK(CreateStartKill)->UseRealTime();

// The same with WaitForExecuting, as firmware code waits for a new process.
void CreateStartWaitForExecutingKill(benchmark::State& state)
{
    for (auto _ : state)
    {
        Idle owner;
        int32_t pid = OSUtil::CreateProcess(&owner, "Short", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        (void)OSUtil::WaitForExecuting(&owner, 5000, true);  // a time-out panics
        (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
    }
}
BENCHMARK(CreateStartWaitForExecutingKill)->UseRealTime();

// Takes fast-semaphore counts one by one and reports each 10,000th.
class FastSemTaker : public RunnableObject
{
public:
    void onThreadStart() override { OSUtil::SetFastSem(0, OSUtil::GetCurrentPid()); }
    void run() override
    {
        bool running = true;
        int taken = 0;
        while (running)
        {
            OSUtil::WaitFastSem(1, &running);
            if (running && ++taken % 10000 == 0)
                OSUtil::Send(new BenchSig(), OSUtil::MAIN_THREAD_PID);
        }
    }
};

// 10,000 fast-semaphore counts in a row, each taken by another process.
void FastSem10000(benchmark::State& state)
{
    FastSemTaker taker;
    BenchProcess process(taker, "FastSemTaker");
    const int32_t pid = process.pid;
    for (auto _ : state)
    {
        for (int count = 0; count < 10000; ++count)
        {
            // The semaphore holds at most 1000 counts: a full one refuses the count, which is given again.
            while (OSUtil::GetFastSemValue(pid) >= 1000)
                std::this_thread::yield();
            OSUtil::SignalFastSem(pid);
        }
        OSUtil::Receive(nullptr, -1)->free();
    }
    SetRate(state, "counts/s", 10000.0);
}
BENCHMARK(FastSem10000)->UseRealTime();

// Counts what its handler gets and reports each 10,000th.
class FastCounter : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        signal->free();
        if (++handled % 10000 == 0)
            OSUtil::Send(new BenchSig(), OSUtil::MAIN_THREAD_PID);
    }
    int handled = 0;
};

// 10,000 fast signals in a row to another process, until it has handled them all.
void FastSignals10000(benchmark::State& state)
{
    FastCounter counter;
    BenchProcess process(counter, "FastCounter");
    const int32_t pid = process.pid;
    for (auto _ : state)
    {
        for (int count = 0; count < 10000; ++count)
            OSUtil::SendFast(new BenchSig(), pid);
        OSUtil::Receive(nullptr, -1)->free();
    }
    SetRate(state, "signals/s", 10000.0);
}
BENCHMARK(FastSignals10000)->UseRealTime();

// One fast signal overtaking 10,000 queued ordinary ones: sent and taken by the fast-only receive.
void FastOvertakes10000(benchmark::State& state)
{
    int32_t self = OSUtil::GetCurrentPid();
    for (int index = 0; index < 10000; ++index)
        OSUtil::Send(new BenchSig(), self);
    static const int fastOnly[] = {1, static_cast<int>(SigFast::CLASS_ID)};
    for (auto _ : state)
    {
        OSUtil::SendFast(new BenchSig(), self);
        SigBase* fast = OSUtil::Receive(fastOnly, 0);
        fast->free();
    }
    while (SigBase* left = OSUtil::Receive(nullptr, 0))
        left->free();
}
BENCHMARK(FastOvertakes10000);
}  // namespace

BENCHMARK_MAIN();
