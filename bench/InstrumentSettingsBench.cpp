// How long a module-like core's instrument settings take to read 100 settings of the longest value back
// from their files in INIT phase 5, the files in the page cache as after a normal start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstrSetProcess.h"
#include "ListCuProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "WaitUntil.h"

namespace
{
constexpr int SETTINGS = 100;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("InstrSetBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

void ReadHundredSettings(benchmark::State& state)
{
    // The list unit asks for partners this block does not have; its panics are kept, not fatal.
    PanicRecorder panics;
    FileSystemTestRoot root;
    const std::string value(InstrSetProcess::MAX_VALUE_LENGTH, 'v');
    const std::string folder = FileSystem::FullPath(FileSystem::FLASH, "InstrumentSettings");
    std::filesystem::create_directories(folder);
    for (int key = 0; key < SETTINGS; ++key)
        std::ofstream(folder + "/setting" + std::to_string(key), std::ios::binary) << value << "\n";
    for (auto _ : state)
    {
        const int32_t block = OSUtil::CreateBlock("InstrSetBench", 0, "", true);
        InitSignal* initSignal = nullptr;
        std::unique_ptr<Parser> parser;
        std::unique_ptr<ListCuProcess> listUnit;
        std::unique_ptr<InstrSetProcess> settings;
        double seconds = 0;
        InBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            listUnit = std::make_unique<ListCuProcess>();
            settings = std::make_unique<InstrSetProcess>();
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            listUnit->Start();
            settings->Start();
            for (int32_t phase = 1; phase <= 4; ++phase)
                runInitPhase(phase, initSignal);
            const auto start = std::chrono::steady_clock::now();
            runInitPhase(5, initSignal);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        state.SetIterationTime(seconds);
        settings.reset();
        listUnit.reset();
        parser.reset();
        initSignal->free();
        OSUtil::KillBlock(block);
    }
}
}  // namespace

BENCHMARK(ReadHundredSettings)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
