// The RF tag scheduler: one tick with 16 registered tags, each Ready with its standing POLL (the tick,
// its POLL job through the simulated reader and a status answer after it, p50 and p99, beside the bare
// status answer); and the CPU the process spends over 5 s of 200 ms ticks with 16 Ready tags, beside
// the same without tags.
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RFTagHandler.h"
#include "TagAccess.h"
#include "TagCore.h"
#include "TagStatusSig.h"
#include "TimeOverSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int TAGS = 16;
constexpr int ROUNDS = 20000;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("RFTagBenchRunner", body, block);
    while (!process.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Tick() { OSUtil::Send(new TimeOverSignal(0, nullptr, RFTagHandler::TICK_MS, 0), RFTagHandler::Instance()->GetPid()); }

// A status answer of the RF tag handler: it comes after the work of every signal before it.
void StatusRoundTrip()
{
    SigBase* status = new TagStatusSig(0, "None");
    (void)OSUtil::SendSynchronousSignal(status, RFTagHandler::Instance()->GetPid(), nullptr, -1);
    status->free();
}

// Registers TAGS direct tags in the block and ticks until all of them are Ready.
void MakeReadyTags(int32_t block, int32_t pid)
{
    InBlock(block, [&] {
        for (int i = 0; i < TAGS; ++i)
            RFTagHandler::Instance()->RegisterTag(("B" + std::to_string(i)).c_str(), 0, 0, 0, 0, true, 0, 1);
        for (int i = 0; i < TAGS; ++i)
        {
            const std::string name = "B" + std::to_string(i);
            while (TagAccess::GetStatus(pid, name) != 0)
                OSUtil::Delay(1);
            (void)TagAccess::Activate(pid, name);
        }
        for (int i = 0; i < TAGS; ++i)
            while (TagAccess::GetStatus(pid, "B" + std::to_string(i)) != TagAccess::STATUS_READY)
            {
                Tick();
                OSUtil::Delay(2);
            }
    });
}

std::vector<double> Time(const std::function<void()>& body)
{
    std::vector<double> micros;
    micros.reserve(ROUNDS);
    for (int i = 0; i < ROUNDS; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    return micros;
}

void BM_TickWith16ReadyTags(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("RFTagBenchBlock", 0, "RFBench", true);
    auto tags = std::make_unique<TagCore>(block, true);
    tags->Finish();
    MakeReadyTags(block, tags->Pid());
    std::vector<double> tick;
    std::vector<double> bare;
    for (auto _ : state)
        InBlock(block, [&] {
            bare = Time(StatusRoundTrip);
            tick = Time([] {
                Tick();
                StatusRoundTrip();
            });
        });
    state.counters["tick_p50_us"] = tick[tick.size() / 2];
    state.counters["tick_p99_us"] = tick[tick.size() * 99 / 100];
    state.counters["bare_p50_us"] = bare[bare.size() / 2];
    tags.reset();
    OSUtil::KillBlock(block);
}
BENCHMARK(BM_TickWith16ReadyTags)->Iterations(1)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The share of one core the process takes over 5 s of 200 ms ticks, in percent.
double IdleLoad(int32_t block)
{
    double load = 0;
    InBlock(block, [&] {
        const double cpu = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 25; ++i)
        {
            Tick();
            OSUtil::Delay(RFTagHandler::TICK_MS);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        load = 100.0 * (ProcessCpuSeconds() - cpu) / wall;
    });
    return load;
}

void BM_IdleLoadWith16ReadyTags(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("RFTagIdleBlock", 0, "RFIdle", true);
    auto tags = std::make_unique<TagCore>(block, true);
    tags->Finish();
    double without = 0;
    double with = 0;
    for (auto _ : state)
    {
        without = IdleLoad(block);
        MakeReadyTags(block, tags->Pid());
        with = IdleLoad(block);
    }
    state.counters["cpu_percent_without_tags"] = without;
    state.counters["cpu_percent_with_16_tags"] = with;
    tags.reset();
    OSUtil::KillBlock(block);
}
BENCHMARK(BM_IdleLoadWith16ReadyTags)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
