// The simulated FPGA: register accesses from 1 and 4 threads against a plain atomic load of the same
// run (ns per operation), the simulation step (µs per step, allocations per step), and the step rate of
// the 4 ms timer process over 60 s of the real clock (steps counted against 15 000), and the fan poll of
// the module's fan handler with its two fans (µs per poll).
#include "AllocationCounter.h"
#include "CoreConfiguration.h"
#include "FPGASimulDriver.h"
#include "FpgaFan.h"
#include "FunctionProcess.h"
#include "InterruptController.h"
#include "OSUtilBlock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// The register of one thread: a word of the 32-bit area, each thread's in a cache line of its own.
uint32_t threadRegister(const benchmark::State& state)
{
    return 0x40020100 + 64 * static_cast<uint32_t>(state.thread_index());
}

FPGASimulDriver& Fpga()
{
    static FPGASimulDriver fpga;
    return fpga;
}

alignas(64) std::atomic<uint32_t> plainWords[4];

void PlainAtomicLoad(benchmark::State& state)
{
    std::atomic<uint32_t>& word = plainWords[state.thread_index()];
    for (auto _ : state)
        benchmark::DoNotOptimize(word.load());
}
BENCHMARK(PlainAtomicLoad)->Threads(1)->Threads(4);

void GetRegister16(benchmark::State& state)
{
    FPGASimulDriver& fpga = Fpga();
    const uint32_t address = threadRegister(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(fpga.GetRegister16(address));
}
BENCHMARK(GetRegister16)->Threads(1)->Threads(4);

void GetRegister32(benchmark::State& state)
{
    FPGASimulDriver& fpga = Fpga();
    const uint32_t address = threadRegister(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(fpga.GetRegister32(address));
}
BENCHMARK(GetRegister32)->Threads(1)->Threads(4);

void SetRegister32(benchmark::State& state)
{
    FPGASimulDriver& fpga = Fpga();
    const uint32_t address = threadRegister(state);
    uint32_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fpga.SetRegister32(address, ++value));
}
BENCHMARK(SetRegister32)->Threads(1)->Threads(4);

void OrToRegister32(benchmark::State& state)
{
    FPGASimulDriver& fpga = Fpga();
    const uint32_t address = threadRegister(state);
    uint32_t bit = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fpga.OrToRegister32(address, 1u << (++bit & 31)));
}
BENCHMARK(OrToRegister32)->Threads(1)->Threads(4);

// The step with a moving fan drive, a started channel now and then and a blinking lamp; the interrupt
// controller has no handlers, so the requests find none.
void SimulationStep(benchmark::State& state)
{
    InterruptController controller;
    controller.init();
    FPGASimulDriver& fpga = Fpga();
    uint32_t round = 0;
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        ++round;
        (void)fpga.SetRegister(0x40000064, static_cast<uint16_t>(round));
        if (round % 64 == 0)
            (void)fpga.SetRegister(0x40020090, 2);
        (void)fpga.SetRegister32(0x40020038, (round / 16) & 3);
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        fpga.SimulationStep();
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations/step"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(SimulationStep)->Unit(benchmark::kMicrosecond);

// The work of one 1000 ms tick of the module's fan handler with fans 0 and 1: each fan's tacho read and
// judged by the stall detection.
void FanPollTwoFans(benchmark::State& state)
{
    FPGASimulDriver& fpga = Fpga();
    (void)fpga.DriverInit();
    FpgaFan first(0, 0x40000064, 0x40000068, true);
    FpgaFan second(1, 0x40000066, 0x4000006A, true);
    (void)fpga.SetRegister(0x40000068, 62);
    (void)fpga.SetRegister(0x4000006A, 80);
    Fan* const fans[] = {&first, &second};
    for (auto _ : state)
        for (Fan* fan : fans)
            fan->poll();
    benchmark::DoNotOptimize(first.getSpeed());
}
BENCHMARK(FanPollTwoFans)->Unit(benchmark::kMicrosecond);

// A simulated FPGA that counts its steps.
class CountingFpga final : public FPGASimulDriver
{
public:
    void SimulationStep() override
    {
        FPGASimulDriver::SimulationStep();
        steps.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> steps{0};
};

// Runs body in a process of the block and waits for its end.
void runInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("FPGABenchRunner", body, block);
    while (!process.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The timer process in a core with open interrupts, 60 s on the real clock.
void TimerStepRate(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("FPGABenchCore", 0, "", true);
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<CountingFpga> fpga;
    runInBlock(block, [&] {
        core = std::make_unique<CoreConfiguration>("FPGABenchCore");
        core->SetType(2);
        core->SetInterruptsOpen(true);
    });
    InterruptController controller;
    controller.init();
    for (auto _ : state)
    {
        runInBlock(block, [&] {
            fpga = std::make_unique<CountingFpga>();
            (void)fpga->DriverInit();
        });
        // The count and the clock are read together at both ends; a late wake-up of this thread lengthens
        // the span measured, not the count against it.
        const uint64_t first = fpga->steps.load();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(start + std::chrono::seconds(60));
        const uint64_t steps = fpga->steps.load() - first;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double expected = seconds * 1000.0 / FPGASimulDriver::STEP_PERIOD_MS;
        state.counters["steps"] = static_cast<double>(steps);
        state.counters["seconds"] = seconds;
        state.counters["off expected by"] = static_cast<double>(steps) - expected;
        runInBlock(block, [&] { fpga.reset(); });
    }
    runInBlock(block, [&] { core.reset(); });
    OSUtil::KillBlock(block);
}
BENCHMARK(TimerStepRate)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
