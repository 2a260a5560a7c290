// Start and stop of the firmware: from CoreManagement::Start until every INIT phase is done, and from
// CoreManagement::Stop until every core has ended. Once with the program's own cores, once with its static
// core and dynamic cores that make no processes (what the core management itself costs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "CmdLineParams.h"
#include "CoreBase.h"
#include "DynamicCoreMainMaker.h"
#include "FileSystem.h"
#include "MultiCoreManagement.h"
#include "ServiceSlot.h"

namespace
{
// A dynamic core object with no work of its own.
class PlainCore : public CoreBase
{
public:
    explicit PlainCore(const std::string& name) : CoreBase(name) {}
    void init(InitSignal*) override {}
    void deinit(DeInitSignal*) override {}
};

class PlainCoreMaker final : public DynamicCoreMainMaker
{
public:
    CoreBase* create(const std::string& name, int32_t, const std::string&, const char*) override
    {
        return new PlainCore(name);
    }
};

using Clock = std::chrono::steady_clock;

// One start and stop per iteration on one root folder, fresh for the benchmark; timeStart selects which
// half is timed, programCores whether the dynamic cores are the program's or plain ones.
void runStartStop(benchmark::State& state, bool timeStart, bool programCores)
{
    char pattern[] = "/tmp/CoreManagementBenchXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    SetFileSystemRoot((folder + "/").c_str());
    SetCmdLineParams("CoreManagementBench /NOCAP /TYPE P5160K");
    PlainCoreMaker plainCores;
    std::optional<ServiceSlot<DynamicCoreMainMaker>::ScopedInstall> plainInstall;
    if (!programCores)
        plainInstall.emplace(&plainCores);
    for (auto _ : state)
    {
        HostCoreManagement coreManagement;
        const Clock::time_point started = Clock::now();
        coreManagement.Start();
        const Clock::time_point initDone = Clock::now();
        coreManagement.Stop();
        const Clock::time_point ended = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(timeStart ? initDone - started : ended - initDone).count());
    }
    std::filesystem::remove_all(folder);
}

void BM_StartUntilAllInitPhasesDone(benchmark::State& state)
{
    runStartStop(state, true, state.range(0) != 0);
}
void BM_StopUntilEveryCoreEnded(benchmark::State& state)
{
    runStartStop(state, false, state.range(0) != 0);
}
// Argument 1: the program's dynamic cores; 0: plain ones.
BENCHMARK(BM_StartUntilAllInitPhasesDone)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StopUntilEveryCoreEnded)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace

BENCHMARK_MAIN();
