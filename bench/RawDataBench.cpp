// The cost of raw data per point: a signal source's record handler packing equidistant int32 points
// into 1024-byte records (serialization included), beside a bare big-endian copy of the four value
// bytes, and the per-source run data ordering a point and handing it to its run's records.

#include "AllocationCounter.h"

#include "RawDataInfo.h"
#include "RawDataManagerProcess.h"
#include "RawDataPointInt32.h"
#include "RawDataRecordHandlerSignal.h"
#include "RawDataRunManager.h"
#include "RawDataRunRecordBuffer.h"
#include "RawDataSource.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
// Points of one full record: (1024 - 30) / 4.
constexpr int POINTS_PER_RECORD = 248;

// A run manager that drops every record it is given, so that the benchmarks measure the packing alone.
class DroppingRunManager : public RawDataRunManager
{
public:
    DroppingRunManager() : RawDataRunManager(-1) {}
    void SendRecord(std::unique_ptr<RawDataRunRecordBuffer>) override { ++records; }
    int64_t records = 0;
};

std::unique_ptr<RawDataPoint> StampedPoint(int64_t ticks, uint32_t runId)
{
    auto point = std::make_unique<RawDataPointInt32>(3, 7);
    auto stamp = std::make_unique<RawDataTimeStamp>();
    stamp->SetTicks(ticks);
    stamp->SetRunTicks(ticks);
    stamp->SetRunId(runId);
    point->AttachTimeStamp(std::move(stamp));
    return point;
}

// One iteration fills one record: 248 points, the last of which also sends the record before it.
void RecordHandlerAddPoint(benchmark::State& state)
{
    DroppingRunManager runManager;
    RawDataInfo description(3, Rational(1, 1000));
    RawDataRecordHandlerSignal handler(runManager, 3, true);
    handler.StartRun(1, description);
    std::unique_ptr<RawDataPoint> point = StampedPoint(0, 1);
    RawDataTimeStamp& stamp = *point->GetTimeStamp();
    int64_t ticks = 0;
    const uint64_t allocationsBefore = allocations.load();
    for (auto _ : state)
    {
        for (int i = 0; i < POINTS_PER_RECORD; ++i)
        {
            stamp.SetTicks(++ticks);
            handler.AddPoint(*point);
        }
    }
    const double records = static_cast<double>(state.iterations());
    state.counters["allocations per record"] = static_cast<double>(allocations.load() - allocationsBefore) / records;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * POINTS_PER_RECORD);
    benchmark::DoNotOptimize(runManager.records);
}
BENCHMARK(RecordHandlerAddPoint);

// The floor of the packing: the four value bytes of each point stored big endian into a record.
void BareValueCopy(benchmark::State& state)
{
    uint8_t record[1024];
    int32_t value = 7;
    for (auto _ : state)
    {
        uint8_t* cursor = record + 30;
        for (int i = 0; i < POINTS_PER_RECORD; ++i)
        {
            benchmark::DoNotOptimize(value);
            const auto bits = static_cast<uint32_t>(value);
            cursor[0] = static_cast<uint8_t>(bits >> 24);
            cursor[1] = static_cast<uint8_t>(bits >> 16);
            cursor[2] = static_cast<uint8_t>(bits >> 8);
            cursor[3] = static_cast<uint8_t>(bits);
            cursor += 4;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * POINTS_PER_RECORD);
}
BENCHMARK(BareValueCopy);

// One point per iteration through an equidistant source with storing on: ordered, kept as the latest
// point, and packed into its run's record; the point it gives back is the next one handed over.
void RunDataProcessData(benchmark::State& state)
{
    DroppingRunManager runManager;
    RawDataManagerProcess manager;
    auto description = std::make_unique<RawDataInfo>(3, Rational(1, 1000));
    description->SetSourceNumber(3);
    description->SetName("bench");
    std::unique_ptr<RawDataSource> source = RawDataSource::Create(false, manager, runManager, std::move(description));
    source->enableStoring();
    int64_t ticks = 0;
    bool accepted = false;
    (void)source->processData(StampedPoint(++ticks, 1), accepted);
    std::unique_ptr<RawDataPoint> next = StampedPoint(++ticks, 1);
    for (auto _ : state)
    {
        next = source->processData(std::move(next), accepted);
        RawDataTimeStamp& stamp = *next->GetTimeStamp();
        stamp.SetTicks(++ticks);
        stamp.SetRunTicks(ticks);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    benchmark::DoNotOptimize(runManager.records);
}
BENCHMARK(RunDataProcessData);
}  // namespace

BENCHMARK_MAIN();
