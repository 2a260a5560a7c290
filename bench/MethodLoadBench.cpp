// How long "FILE:FLOD" of a method of 500 instruction lines takes from the command to its answer: every
// line is replayed to the parser and its answer comes back before the load is answered.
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
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "MethodDataHandler.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

namespace
{
constexpr int LINES = 500;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("MethodLoadBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

void LoadFiveHundredLines(benchmark::State& state)
{
    // The list unit asks for partners this block does not have; its panics are kept, not fatal.
    PanicRecorder panics;
    FileSystemTestRoot root;
    const std::string folder = FileSystem::FullPath(FileSystem::FLASH, "FileData/Meth");
    std::filesystem::create_directories(folder);
    {
        std::ofstream method(folder + "/long", std::ios::binary);
        method << "@@ANNOTATION\nlong\n@@HOME\n";
        for (int line = 0; line < LINES; ++line)
            method << "FILE:ANNO?\n";
    }
    const int32_t block = OSUtil::CreateBlock("MethodLoadBench", 0, "", true);
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listUnit;
    std::unique_ptr<MethodDataHandler> service;
    InBlock(block, [&] {
        initSignal = new InitSignal(block, 0);
        AppProcess::SetInitSignal(initSignal);
        parser = std::make_unique<Parser>();
        listUnit = std::make_unique<ListCuProcess>();
        service = std::make_unique<MethodDataHandler>(true);
        AppProcess::SetInitSignal(nullptr);
        parser->Start();
        listUnit->Start();
        service->Start();
        runInitPhases(initSignal);
    });
    for (auto _ : state)
    {
        double seconds = 0;
        bool answered = false;
        InBlock(block, [&] {
            const auto start = std::chrono::steady_clock::now();
            OSUtil::Send(new InstructionSignal("FILE:FLOD \"long\""), Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(10000);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            answered = answer != nullptr && answer->isAccepted() != 0;
        });
        if (!answered)
        {
            state.SkipWithError("the load was not answered, or not accepted");
            break;
        }
        state.SetIterationTime(seconds);
    }
    service.reset();
    listUnit.reset();
    parser.reset();
    initSignal->free();
    OSUtil::KillBlock(block);
}
}  // namespace

BENCHMARK(LoadFiveHundredLines)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
