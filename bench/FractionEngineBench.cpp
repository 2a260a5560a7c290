// The fraction collection's trigger engine and fraction execution: one tick of the device with 100
// pending triggers of which none is due (no allocation), and one fraction end — the acknowledgement
// with its record completed and written, the two event copies and the raw-data signals — with the
// begin and the record's stamp made outside the measured time.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <memory>

#include "DeviceFractionCollection.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionDataConfigSig.h"
#include "FractionEndSig.h"
#include "FractionTrigger.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "RawDataTimeStamp.h"
#include "RawDataTimeStampSignal.h"
#include "SigBase.h"

namespace
{
constexpr int PENDING = 100;

// A process that takes and frees what it is sent: the raw-data processes and the broker.
struct Sink
{
    Sink()
        : process(std::make_unique<FunctionProcess>("FractionBenchSink", [] {
              for (;;)
                  if (SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER))
                      signal->free();
          }))
    {
    }
    std::unique_ptr<FunctionProcess> process;
};

// A device with its raw-data sources, one unit of 8 × 12 positions and a flow, its partners the sink.
void Prepare(DeviceFractionCollection& device, int32_t sink)
{
    InitSignal init(OSUtil::GetCurrentBlock(), 1);
    for (const char* name : {"RawDataManagerProcess", "RawDataTimerProcess", "Remote"})
        init.setPid(name, sink);
    device.initPhase1(&init);
    device.getCluster().registerCluster(-1);
    FractionDataConfigSig sources(200);
    device.handleFractionDataConfig(&sources);
    ODF_PlateGrid grid;
    grid.grid_idx = 1;
    grid.grid_num_points = ODF_Vector2I{12, 8};
    grid.volume = 1.0e9;
    device.getPositions().processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, grid, "Plate", 1, 1, FractionCollectionPosition::NORMAL_POS));
    device.getCollectorSettings().setFlow(600.0);
    device.setCurrentPosition(FractionCollectionPosition(1, 1, 1, 1, 1, FractionCollectionPosition::NORMAL_POS));
}

void TickWithPendingTriggers(benchmark::State& state)
{
    DeviceFractionCollection device;
    for (int index = 0; index < PENDING; ++index)
        device.pushTrigger(
            new FractionTrigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 1000.0 + index, 0.0, 0.0, 0, 0.0, false));
    const uint64_t before = allocations.load();
    for (auto _ : state)
        device.processTriggerList(1.0);
    state.counters["allocations"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(TickWithPendingTriggers)->Unit(benchmark::kMicrosecond);

void FractionEnd(benchmark::State& state)
{
    Sink sink;
    DeviceFractionCollection device;
    Prepare(device, sink.process->Pid());
    double time = 1.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* begin = new FractionBeginSig(600.0, 0, 1,
                                           new FractionTrigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, time, 0.0, 0.0, 0,
                                                               0.0, false),
                                           time);
        device.acknowledgeRequest(begin);
        RawDataTimeStampSignal stamp;
        stamp.SetTimeStamp(std::make_unique<RawDataTimeStamp>());
        device.takeRawDataTimeStamp(stamp);
        time += 1.0;
        auto* end = new FractionEndSig(1, 0, 1,
                                       new FractionTrigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, time, 0.0, 0.0, 0, 0.0,
                                                           false),
                                       time);
        state.ResumeTiming();
        device.acknowledgeRequest(end);
    }
    if (device.incompleteFractionRecords() != 0)
        state.SkipWithError("records left");
}
BENCHMARK(FractionEnd)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
