// The client road to a tag: TagAccess::GetFieldU32 on a Ready EEPROM tag of type 6, 100,000 calls
// (p50 and p99), beside a bare synchronous round trip to a process that only returns the signal.
#include "EETagHandler.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "TagAccess.h"
#include "TagCore.h"
#include "TagStatusCmdSig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int CALLS = 100000;

void Percentiles(benchmark::State& state, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// Runs body in a process of the block and waits for its end.
void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("TagBenchRunner", body, block);
    while (!process.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Times each call of body, CALLS times.
std::vector<double> Time(const std::function<void()>& body)
{
    std::vector<double> micros;
    micros.reserve(CALLS);
    for (int i = 0; i < CALLS; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return micros;
}

void BM_GetFieldU32OnAReadyTag(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("TagBenchBlock", 0, "", true);
    auto tags = std::make_unique<TagCore>(block);
    const int32_t pid = tags->Pid();
    InBlock(block, [&] {
        EETagHandler::Instance()->RegisterTag("BenchTag", 6, 0, true);
        while (TagAccess::GetStatus(pid, "BenchTag") != 0)
            OSUtil::Delay(1);
        (void)TagAccess::Activate(pid, "BenchTag");
        (void)TagAccess::WaitForReady(pid, "BenchTag", 10000);
        (void)TagAccess::SetFieldU32(pid, "BenchTag", "PP", 0x100004);
    });
    std::vector<double> micros;
    for (auto _ : state)
        InBlock(block, [&] {
            micros = Time([&] {
                uint32_t value = 0;
                benchmark::DoNotOptimize(TagAccess::GetFieldU32(pid, "BenchTag", "PP", value));
            });
        });
    Percentiles(state, micros);
    tags.reset();
    OSUtil::KillBlock(block);
}
BENCHMARK(BM_GetFieldU32OnAReadyTag)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareSynchronousRoundTrip(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("TagBenchEchoBlock", 0, "", true);
    std::atomic<bool> done{false};
    FunctionProcess echo("BenchEcho", [&] {
        while (!done)
            if (SigBase* signal = OSUtil::Receive(nullptr, 10))
                signal->ReturnToSender();
    }, block);
    std::vector<double> micros;
    for (auto _ : state)
        InBlock(block, [&] {
            micros = Time([&] {
                SigBase* signal = new TagStatusCmdSig("BenchTag");
                if (OSUtil::SendSynchronousSignal(signal, echo.Pid(), nullptr, -1) == OSUtil::SYNC_RETURNED)
                    signal->free();
            });
        });
    done = true;
    Percentiles(state, micros);
}
BENCHMARK(BM_BareSynchronousRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
