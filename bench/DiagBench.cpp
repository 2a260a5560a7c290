// The diagnosis's costs: entries of 60 characters sent by four processes of a core into a RAM buffer of
// its diagnosis process (as a buffer handle sends them), counter additions on RAM and NVRAM counters, and
// the diagnosis process's start from INIT phase 3 to the end of phase 6 with 50 buffers and 15 counters.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DiagCounterSignals.h"
#include "DiagBufSignal.h"
#include "DiagKinds.h"
#include "DiagProcessTestCore.h"
#include "DynamicDiagProcess.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"

namespace
{
// Each benchmark builds its own file system root and a test core around the diagnosis process,
// sends registrations, runs the init phases and then measures. The two message benchmarks time
// each iteration by hand, from before the first send until core.Settle() returns. The start
// benchmark uses the library's own timer and pauses it around set-up and tear-down.
constexpr int SENDERS = 4;
constexpr int ENTRIES_PER_SENDER = 1000;

void BM_BufferEnterFromFourProcesses(benchmark::State& state)
{
    // Declared before the core, so it is destroyed after it and outlives the process under test.
    FileSystemTestRoot root;
    DiagProcessTestCore<DynamicDiagProcess> core("DiagBench");
    core.Send({new BufferRegisterSignal("B", "%s", DIAG_RAM, 1000, DIAG_TS_SECONDS, 4, "")});
    core.Init(1, 6);
    const int32_t pid = core.process->GetPid();
    const std::string line(60, 'x');
    // Sums the sending time of all senders over all iterations; atomic because the senders add to
    // it concurrently.
    std::atomic<int64_t> senderNs{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<FunctionProcess>> senders;
        for (int sender = 0; sender < SENDERS; ++sender)
            senders.push_back(std::make_unique<FunctionProcess>(
                "DiagBenchSender",
                [&] {
                    const auto begin = std::chrono::steady_clock::now();
                    for (int entry = 0; entry < ENTRIES_PER_SENDER; ++entry)
                    {
                        auto* signal = new BufferEnterSignal("B");
                        SetText(*signal, "%s", line.c_str());
                        signal->stampAndSend(pid);
                    }
                    // One addition after the loop keeps the shared atomic out of the timed sends.
                    senderNs += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - begin)
                                    .count();
                },
                core.block));
        // Every sender must be done before Settle is called, so that all 4000 entries of the
        // iteration are already sent by then.
        for (auto& sender : senders)
            while (!sender->Finished())
                std::this_thread::yield();
        core.Settle();
        // Taken before the senders vector goes out of scope, so destroying the sender processes is
        // not counted.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double entries = static_cast<double>(state.iterations()) * SENDERS * ENTRIES_PER_SENDER;
    state.counters["entries_per_s"] = benchmark::Counter(entries, benchmark::Counter::kIsRate);
    // The senders' times overlap but are added up, so this is the mean cost of one entry to its
    // sender, not elapsed time: four senders of 2 ms each give 8,000,000 ns / 1000 / 4000 = 2 us.
    state.counters["us_per_call"] = static_cast<double>(senderNs.load()) / 1000.0 / entries;
}
BENCHMARK(BM_BufferEnterFromFourProcesses)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CounterAdd(benchmark::State& state)
{
    constexpr int ADDS = 1000;
    FileSystemTestRoot root;
    const int32_t kind = static_cast<int32_t>(state.range(0));
    DiagProcessTestCore<DynamicDiagProcess> core("DiagBench");
    core.Send({new CounterRegisterSignal("C", kind, 0, 0, 0, "", "", 1)});
    core.Init(1, 6);
    const int32_t pid = core.process->GetPid();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        core.Run([&] {
            for (int add = 0; add < ADDS; ++add)
                (new CounterSignal("C", 1))->Send(pid);
        });
        core.Settle();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["adds_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ADDS, benchmark::Counter::kIsRate);
    // Two labels are enough because the benchmark is registered with these two kinds only.
    state.SetLabel(kind == DIAG_RAM ? "RAM" : "NVRAM");
}
BENCHMARK(BM_CounterAdd)->Arg(DIAG_RAM)->Arg(DIAG_NVRAM)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartWithFiftyBuffersAndFifteenCounters(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            FileSystemTestRoot root;
            DiagProcessTestCore<DynamicDiagProcess> core("DiagBench");
            std::vector<SigBase*> registrations;
            // Handed out by index modulo 3: the 50 buffers become 17 RAM, 17 NVRAM and 16 flash,
            // the 15 counters five of each.
            const int32_t kinds[] = {DIAG_RAM, DIAG_NVRAM, DIAG_FLASH};
            for (int buffer = 0; buffer < 50; ++buffer)
                registrations.push_back(new BufferRegisterSignal("B" + std::to_string(buffer), "%s", kinds[buffer % 3],
                                                                 20, DIAG_TS_SECONDS, 40, ""));
            for (int counter = 0; counter < 15; ++counter)
                registrations.push_back(
                    new CounterRegisterSignal("C" + std::to_string(counter), kinds[counter % 3], 0, 0, 0, "", "", 1));
            core.Send(registrations);
            core.Init(1, 2);
            state.ResumeTiming();
            core.Init(3, 6);
            state.PauseTiming();
            core.Stop();
        }
        // The inner scope has closed by now, so destroying the core and root is not timed; the
        // timer must run again before the next PauseTiming.
        state.ResumeTiming();
    }
}
// Without a fixed count the library would choose one from the short timed part, and the untimed
// set-up would be repeated as often.
BENCHMARK(BM_StartWithFiftyBuffersAndFifteenCounters)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

BENCHMARK_MAIN();
