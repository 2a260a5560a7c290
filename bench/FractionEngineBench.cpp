// The fraction collection's trigger engine and fraction execution: one tick of the device with 100
// pending triggers of which none is due (no allocation), one fraction end — the acknowledgement
// with its record completed and written, the two event copies and the raw-data signals — with the
// begin and the record's stamp made outside the measured time, and a peak detector's begin of peak to
// the begin request handed to the hardware side: the event, its trigger signal taken from the process's
// queue and the tick that executes it (the tick itself comes every 20 ms); and a run's start to the first
// begin request, in time slices, with the hardware side answering every request before it at once.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <memory>

#include "DeviceFractionCollection.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionDataConfigSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionEndSig.h"
#include "ExternalTriggerSources.h"
#include "FractionTrigger.h"
#include "FractionTriggerSignal.h"
#include "ParElemKinds.h"
#include "PeakDetectorParamsComplete.h"
#include "TotabSignal.h"
#include "TriggerModeComplete.h"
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

// A device with its raw-data sources, one unit of 8 × 12 positions and a flow, its partners (raw data,
// broker, repetitions) the sink.
void Prepare(DeviceFractionCollection& device, int32_t sink)
{
    InitSignal init(OSUtil::GetCurrentBlock(), 1);
    for (const char* name : {"RawDataManagerProcess", "RawDataTimerProcess", "Remote", "RepetitiveNotificationAdminProcess"})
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

// Peak-detector set 1 names the detector, with its signal, and is on; the detector is connected.
void ConnectPeakDetector(DeviceFractionCollection& device, int32_t sink)
{
    constexpr const char* DETECTOR = "P5160K:DEAAB00005";
    TotabSignal server(19058);
    auto name = std::make_unique<ParElemStr>(DETECTOR, ParElem::DIR_INOUT, false, 1, false);
    name->setNext(std::make_unique<ParElemInt>(1, ParElem::DIR_INOUT, false, 1, false));
    server.setArgList(std::move(name));
    (void)device.getPeakDetectorParams(1).setPeakDetector(server);
    TotabSignal on(19026);
    on.setArgList(std::make_unique<ParElemInt>(1, ParElem::DIR_INOUT, false, 1, false));
    (void)device.getPeakDetectorParams(1).setOn(on);
    device.getPeakDetectorSources().addSource(sink, 0x8071, 2, DETECTOR);
    device.getCurrentTriggerMode().mode = 4;
    device.setInRun(true);
    device.setHWPid(sink);
    FractionCollectionHWReadySig ready(1);
    device.handleHWReady(&ready);
}

void PeakEventToBeginRequest(benchmark::State& state)
{
    Sink sink;
    const int32_t pid = sink.process->Pid();
    std::unique_ptr<DeviceFractionCollection> device;
    int64_t begun = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        device = std::make_unique<DeviceFractionCollection>();
        Prepare(*device, pid);
        ConnectPeakDetector(*device, pid);
        // The hardware side answers the collector's activity report, which went out first.
        device->acknowledgeRequest(new FractionCollectionHWActivitySig(2, 0.0));
        while (SigBase* earlier = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
            earlier->free();
        const bool idle = device->getHWInterface().getOutstandingSigId() == 0;
        state.ResumeTiming();
        device->eventFromRemotePeakDetector(0x8071, 2, 0, 6, 1);
        auto* signal = static_cast<FractionTriggerSignal*>(OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER));
        device->pushTrigger(signal->takeTrigger());
        signal->free();
        device->processTriggerList(0.0);
        state.PauseTiming();
        // The begin request is the one at the hardware side.
        begun += idle && device->getHWInterface().getOutstandingSigId() != 0 ? 1 : 0;
        device.reset();
        state.ResumeTiming();
    }
    if (begun != state.iterations())
        state.SkipWithError("no begin request");
}
BENCHMARK(PeakEventToBeginRequest)->Unit(benchmark::kMicrosecond);
// A run's start to its first begin request at the hardware side, which is the measuring thread and answers
// every request before it at once: the run start, the tick that executes its triggers (the start of the
// run, the trigger mode taken over, the first slice), and the acknowledgements of the requests before the
// begin. The tick comes every 20 ms after the run start has come.
void RunStartToFirstBeginRequest(benchmark::State& state)
{
    Sink sink;
    const int32_t pid = sink.process->Pid();
    std::unique_ptr<DeviceFractionCollection> device;
    int64_t begun = 0;
    int64_t answered = 0;
    int32_t runId = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        device = std::make_unique<DeviceFractionCollection>();
        Prepare(*device, pid);
        device->setHWPid(OSUtil::GetCurrentPid());
        FractionCollectionHWReadySig ready(1);
        device->handleHWReady(&ready);
        device->getCompleteTriggerMode().mode = 1;
        while (SigBase* earlier = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        {
            if (auto* request = signalCast<FractionCollectionHWIFSig>(earlier))
                device->acknowledgeRequest(request);
            else
                earlier->free();
        }
        state.ResumeTiming();
        device->processRunTimerRunStartSignal(1.0, ++runId);
        device->processTriggerList(0.0);
        FractionBeginSig* begin = nullptr;
        while (begin == nullptr)
        {
            SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_WAIT_FOREVER);
            auto* request = signalCast<FractionCollectionHWIFSig>(signal);
            if (request == nullptr)
                signal->free();
            else if ((begin = signalCast<FractionBeginSig>(request)) == nullptr)
            {
                ++answered;
                request->setReply(0);
                device->acknowledgeRequest(request);
            }
        }
        state.PauseTiming();
        // The first fraction of the time slices.
        begun += begin->collectingState == 1 ? 1 : 0;
        begin->free();
        device.reset();
        state.ResumeTiming();
    }
    if (begun != state.iterations())
        state.SkipWithError("no begin request of a time slice");
    state.counters["requests_before"] =
        benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RunStartToFirstBeginRequest)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
