// The non-volatile memory's costs: a caller's write of class 0 (page copy and write signal) and class 1,
// an equal write; INIT phase 5 of a static core with 100 allocations, COLD with its page files and WARM;
// one compaction of the flash algorithm.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "NVRAMAllocation.h"
#include "NVRAMFlashAlgorithm.h"
#include "NVRAMHandlerProcess.h"
#include "NVRAMTestCore.h"
#include "PendingWrites.h"

namespace
{
using Bytes = std::array<uint8_t, 4>;
constexpr int ALLOCATIONS = 100;
// Class-0 writes between two waits for their page files.
constexpr int64_t PAGE_BATCH = 256;

void Write(benchmark::State& state, int32_t storageClass, bool changing)
{
    FileSystemTestRoot root;
    NVRAMHandlerProcess::resetFirstStartResult();
    NVRAMTestCore core("NvBench", 2);
    const int32_t handle = core.Allocate("Block", 4, nullptr, storageClass);
    core.Init(1, 6);
    NVRAMHandler& handler = core.Handler();
    // The writes run in a process of the core, as a component's would; the benchmark decides how long.
    std::atomic<bool> done{false};
    FunctionProcess writer("NvBenchWriter", [&] {
        uint32_t value = 0;
        for (auto _ : state)
        {
            if (changing)
                ++value;
            benchmark::DoNotOptimize(handler.write(handle, &value, sizeof value));
            if (storageClass == NVRAMHandler::CLASS_IMMEDIATE && value % PAGE_BATCH == 0)
            {
                state.PauseTiming();
                (void)PendingWrites::WaitUntilNone(60000);
                state.ResumeTiming();
            }
        }
        done = true;
    }, core.core.block);
    while (!done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    (void)PendingWrites::WaitUntilNone(60000);
}

void WriteImmediate(benchmark::State& state) { Write(state, NVRAMHandler::CLASS_IMMEDIATE, true); }
void WritePeriodic(benchmark::State& state) { Write(state, NVRAMHandler::CLASS_PERIODIC, true); }
void WriteEqual(benchmark::State& state) { Write(state, NVRAMHandler::CLASS_PERIODIC, false); }

// INIT phase 5 with 100 allocations spread over the three classes; WARM when a first run left its files.
void StartDecision(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    FileSystemTestRoot root;
    for (auto _ : state)
    {
        state.PauseTiming();
        NVRAMHandlerProcess::resetFirstStartResult();
        for (int run = warm ? 0 : 1; run < 2; ++run)
        {
            if (run == 1 && !warm)
                std::filesystem::remove_all(root.Folder() + "/FLASH/System");
            auto core = std::make_unique<NVRAMTestCore>("NvBench", 2);
            for (int index = 0; index < ALLOCATIONS; ++index)
                (void)core->Allocate("B" + std::to_string(index), 16, nullptr, index % 3);
            core->Init(1, 4);
            if (run == 1)
                state.ResumeTiming();
            core->Init(5, 5);
            if (run == 1)
                state.PauseTiming();
            (void)PendingWrites::WaitUntilNone(60000);
            core->DeInit(1, 6);
        }
        state.ResumeTiming();
    }
}

class NoSink final : public NVRAMChangeSink
{
public:
    void dataChanged(int32_t, int32_t) override {}
};

void FlashCompaction(benchmark::State& state)
{
    std::vector<uint8_t> image(16384, 0xFF);
    NoSink sink;
    NVRAMFlashAlgorithm flash;
    flash.attach(image.data(), static_cast<int32_t>(image.size()), sink);
    std::vector<std::unique_ptr<NVRAMAllocation>> owned;
    std::map<std::string, NVRAMAllocation*> byName;
    for (int index = 0; index < ALLOCATIONS; ++index)
    {
        auto allocation = std::make_unique<NVRAMAllocation>();
        allocation->name = "B" + std::to_string(100 + index);
        allocation->handle = index;
        allocation->size = 16;
        allocation->defaultData.assign(16, 0x11);
        byName[allocation->name] = allocation.get();
        owned.push_back(std::move(allocation));
    }
    flash.layout(byName);
    flash.start(true);
    for (auto _ : state)
        flash.compact();
}
}  // namespace

BENCHMARK(WriteImmediate)->Unit(benchmark::kMicrosecond);
BENCHMARK(WritePeriodic)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteEqual)->Unit(benchmark::kMicrosecond);
// A fixed count: each iteration makes and stops its cores untimed.
BENCHMARK(StartDecision)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(FlashCompaction)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
