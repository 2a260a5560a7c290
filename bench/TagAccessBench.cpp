// The client road to a tag: TagAccess::GetFieldU32 on a Ready EEPROM tag of type 6, 100,000 calls
// (p50 and p99), beside a bare synchronous round trip to a process that only returns the signal; and
// the EEPROM road of a type-6 tag on its file: ACT to Ready, and a one-field change to Ready again.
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

// Registers "BenchTag" of type 6 in the block and makes it Ready with the field "PP".
void MakeReadyTag(int32_t block, int32_t pid)
{
    InBlock(block, [&] {
        EETagHandler::Instance()->RegisterTag("BenchTag", 6, 0, true);
        while (TagAccess::GetStatus(pid, "BenchTag") != 0)
            OSUtil::Delay(1);
        (void)TagAccess::Activate(pid, "BenchTag");
        (void)TagAccess::WaitForReady(pid, "BenchTag", 10000);
        (void)TagAccess::SetFieldU32(pid, "BenchTag", "PP", 0x100004);
        (void)TagAccess::WaitForReady(pid, "BenchTag", 10000);
    });
}

// Spins on the status until the tag is Ready.
void SpinUntilReady(int32_t pid)
{
    while (TagAccess::GetStatus(pid, "BenchTag") != TagAccess::STATUS_READY)
        std::this_thread::yield();
}

void BM_GetFieldU32OnAReadyTag(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("TagBenchBlock", 0, "", true);
    auto tags = std::make_unique<TagCore>(block);
    const int32_t pid = tags->Pid();
    MakeReadyTag(block, pid);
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

double MillisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The milliseconds that each of 100 rounds of body measures, as p50 and p99.
void TimeRounds(benchmark::State& state, int32_t block, const std::function<double(int)>& body)
{
    std::vector<double> millis;
    for (auto _ : state)
        InBlock(block, [&] {
            for (int round = 0; round < 100; ++round)
                millis.push_back(body(round));
        });
    std::sort(millis.begin(), millis.end());
    state.counters["p50_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
}

void BM_Type6ActivationToReady(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("TagBenchActBlock", 0, "", true);
    auto tags = std::make_unique<TagCore>(block);
    const int32_t pid = tags->Pid();
    MakeReadyTag(block, pid);
    TimeRounds(state, block, [&](int) {
        (void)TagAccess::Deactivate(pid, "BenchTag");
        while (TagAccess::GetStatus(pid, "BenchTag") != 0)
            std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        (void)TagAccess::Activate(pid, "BenchTag");
        SpinUntilReady(pid);
        return MillisSince(start);
    });
    tags.reset();
    OSUtil::KillBlock(block);
}
BENCHMARK(BM_Type6ActivationToReady)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Type6OneFieldChange(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("TagBenchWriteBlock", 0, "", true);
    auto tags = std::make_unique<TagCore>(block);
    const int32_t pid = tags->Pid();
    MakeReadyTag(block, pid);
    TimeRounds(state, block, [&](int round) {
        const auto start = std::chrono::steady_clock::now();
        (void)TagAccess::SetFieldU32(pid, "BenchTag", "PP", static_cast<uint32_t>(round));
        SpinUntilReady(pid);
        return MillisSince(start);
    });
    tags.reset();
    OSUtil::KillBlock(block);
}
BENCHMARK(BM_Type6OneFieldChange)->Iterations(1)->Unit(benchmark::kMillisecond);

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
