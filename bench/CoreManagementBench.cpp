// Start and stop of the firmware: from CoreManagement::Start until every INIT phase is done, and from
// CoreManagement::Stop until every core has ended, with the cores this program can build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CmdLineParams.h"
#include "CoreBase.h"
#include "DynamicCoreMainMaker.h"
#include "FileSystem.h"
#include "MultiCoreManagement.h"
#include "ServiceSlot.h"
#include "StaticCoreMainMaker.h"
#include "VersionInfo.h"

namespace
{
// A core object with no work of its own, for the cores whose core main this program does not have.
class PlainCore : public CoreBase
{
public:
    explicit PlainCore(const std::string& name, bool withVersion) : CoreBase(name), withVersion(withVersion)
    {
        if (withVersion)
            VersionInfo::Init(VersionInfo::CORE_MAIN);
    }
    ~PlainCore() override
    {
        if (withVersion)
            VersionInfo::Deinit();
    }
    void init(InitSignal*) override {}
    void deinit(DeInitSignal*) override {}

private:
    bool withVersion;
};

// Plain cores where the program has no core object of its own.
class PlainCoreMakers final : public StaticCoreMainMaker, public DynamicCoreMainMaker
{
public:
    CoreBase* create(const std::string& name) override { return new PlainCore(name, true); }
    CoreBase* create(const std::string& name, int32_t, const std::string&, const char*) override
    {
        return new PlainCore(name, false);
    }
};

void completeCoreMakers()
{
    static PlainCoreMakers plainCores;
    if (ServiceSlot<StaticCoreMainMaker>::Get() == nullptr)
        ServiceSlot<StaticCoreMainMaker>::Install(&plainCores);
    if (ServiceSlot<DynamicCoreMainMaker>::Get() == nullptr)
        ServiceSlot<DynamicCoreMainMaker>::Install(&plainCores);
}

using Clock = std::chrono::steady_clock;

// One start and stop per iteration, in a fresh root folder; phase selects which half is timed.
void runStartStop(benchmark::State& state, bool timeStart)
{
    char pattern[] = "/tmp/CoreManagementBenchXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    SetFileSystemRoot((folder + "/").c_str());
    SetCmdLineParams("CoreManagementBench /NOCAP /TYPE P5160K");
    completeCoreMakers();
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
    runStartStop(state, true);
}
void BM_StopUntilEveryCoreEnded(benchmark::State& state)
{
    runStartStop(state, false);
}
BENCHMARK(BM_StartUntilAllInitPhasesDone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StopUntilEveryCoreEnded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace

BENCHMARK_MAIN();
