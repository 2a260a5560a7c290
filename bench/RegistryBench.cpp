// Costs of the settings registry: reading an entry, collecting a change in an update job, and writing
// one group's file as the registry process does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "FileSystem.h"
#include "RegistryEntries.h"

namespace
{
// A root folder of its own for the file benchmark, removed at the end.
class BenchRoot
{
public:
    BenchRoot()
    {
        char pattern[] = "/tmp/RegistryBenchXXXXXX";
        folder = ::mkdtemp(pattern);
        SetFileSystemRoot((folder + "/").c_str());
        FileSystem::Init(true);
    }
    ~BenchRoot()
    {
        FileSystem::Deinit(true);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

private:
    std::string folder;
};

void ReadNumberEntry(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RegistryEntries::ROBOT_Y_Accel.Get().GetDouble());
}
BENCHMARK(ReadNumberEntry);

void ReadObjectEntry(benchmark::State& state)
{
    CAVariant pod(VARIANT_OBJECT);
    for (int index = 0; index < 8; ++index)
        pod["Member" + std::to_string(index)] = index * 1.5;
    {
        CARegUpdateJob job;
        job.Set(RegistryEntries::Sampler_InjectionValvePod, pod);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RegistryEntries::Sampler_InjectionValvePod.Get().MemberCount());
}
BENCHMARK(ReadObjectEntry);

// One job that changes one value of the 37-entry group "Robot" (no registry process runs, so the
// collected signal is made and dropped).
void CollectChangeInJob(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
    {
        CARegUpdateJob job;
        job.Set(RegistryEntries::Robot_CalibScanAlgorithm, CAVariant(2 + (value++ & 1)));
    }
}
BENCHMARK(CollectChangeInJob);

// The file of group "Robot" with every one of its 37 values differing from its default.
void StoreGroupFile(benchmark::State& state)
{
    BenchRoot root;
    CARegChangeMap changes;
    CAVariant plate(VARIANT_OBJECT);
    plate["PlateID"] = "P5120-96Well";
    plate["Rotation"] = 90.0;
    int number = 10;
    for (const CARegEntry* entry : CARegistry::Instance().GroupEntries("Robot"))
        changes["Robot"][entry] = entry->GetDefault().IsObject() ? plate : CAVariant(number++);
    CARegUpdateSignal signal(changes, "");
    for (auto _ : state)
        CARegistry::Instance().consume(&signal);
}
BENCHMARK(StoreGroupFile)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
