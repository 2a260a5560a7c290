// Costs of the OS model's process layer and signal passing, beside a bare hand-off between two threads.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OSUtil.h"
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

struct EchoProcess
{
    EchoProcess() : pid(OSUtil::CreateProcess(&echo, "Echo", 4000, 20, 0, 0))
    {
        OSUtil::StartProcess(pid);
        OSUtil::WaitForExecuting(&echo, 5000, false);
    }
    ~EchoProcess() { OSUtil::KillProcess(pid); }
    Echo echo;
    int32_t pid;
};

void SignalPingPong(benchmark::State& state)
{
    EchoProcess echo;
    SigBase* signal = new BenchSig();
    for (auto _ : state)
    {
        OSUtil::Send(signal, echo.pid);
        signal = OSUtil::Receive(nullptr, -1);
    }
    signal->free();
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SignalPingPong)->UseRealTime();

void ConditionVariableHandOff(benchmark::State& state)
{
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
        std::unique_lock<std::mutex> lock(mutex);
        turn = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return turn == 0; });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        turn = 2;
    }
    changed.notify_all();
    partner.join();
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ConditionVariableHandOff)->UseRealTime();

void SynchronousSend(benchmark::State& state)
{
    EchoProcess echo;
    SigBase* signal = new BenchSig();
    for (auto _ : state)
        OSUtil::SendSynchronousSignal(signal, echo.pid, nullptr, -1);
    signal->free();
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SynchronousSend)->UseRealTime();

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
        OSUtil::KillProcess(pid);
    OSUtil::KillBlock(block);
}
BENCHMARK(HuntAmong200);

void CreateStartKill(benchmark::State& state)
{
    for (auto _ : state)
    {
        Idle owner;
        int32_t pid = OSUtil::CreateProcess(&owner, "Short", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        OSUtil::WaitForExecuting(&owner, 5000, false);
        OSUtil::KillProcess(pid);
    }
}
BENCHMARK(CreateStartKill)->UseRealTime();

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
