// Costs of the settings registry: reading an entry, collecting a change in an update job, and writing
// one group's file as the registry process does.
#include <benchmark/benchmark.h>

#include <string>

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "FileSystemTestRoot.h"
#include "RegistryEntries.h"

namespace
{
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
    FileSystemTestRoot root(true);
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
