// The road of raw data through a core: equidistant int32 points of a test source through the raw-data
// timer and the manager into the stored records of a run at the least result process, with storing on
// and one signal monitor open, beside bare signal round trips between two processes; and the cost of
// one signal-monitor cycle with 20 sources in its simple set.

#include "CloseCuSig.h"
#include "OSUtilProcessInfo.h"
#include "OpenCuSig.h"
#include "RawDataCoreFixture.h"
#include "RawDataRunRecord.h"
#include "RawDataTickSignal.h"
#include "RawDataTimerTickSignal.h"
#include "RunTimerNotificationSignal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>
#include <thread>

namespace
{
constexpr int32_t CONTROLLER = 5;
constexpr uint32_t MONITOR_SOCKET = 77;
// Point signals on their way at once; each comes back to the source before it sends again. The timer
// takes its signals once a period (100 ms), so the window bounds the rate: 10 windows a second.
constexpr int WINDOW = 32768;
constexpr int POINTS_PER_ITERATION = 4 * WINDOW;

// The core of the unit tests, run outside a test.
class RawDataCore : public RawDataCoreFixture
{
public:
    RawDataCore() { SetUp(); }
    ~RawDataCore() override { TearDown(); }
    void TestBody() override {}

    int32_t TimerPid() const { return timer->GetPid(); }
    int32_t ManagerPid() const { return manager->GetPid(); }
    ResultDataSignalProcess& Result() { return *result; }
    TavokStandIn& Tavok() { return *tavok; }
    void ToTimer(SigBase* signal)
    {
        RunInBlock([&] { OSUtil::Send(signal, timer->GetPid()); });
    }
    void OpenMonitor()
    {
        if (!Allocate("RDSIGMON", CONTROLLER, MONITOR_SOCKET))
            std::fprintf(stderr, "the monitor was refused\n");
        ToManager<OpenCuSig>(MONITOR_SOCKET);
    }
    using RawDataCoreFixture::Ask;
    using RawDataCoreFixture::Describe;
    using RawDataCoreFixture::SendPoint;
};

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

void PointRoad(benchmark::State& state)
{
    RawDataCore core;
    core.Describe(5, "pressure", Rational(1, 1000));
    core.OpenMonitor();
    (void)core.Ask("RAWD:SIGSTOR:ADD 5");
    core.ToTimer(new RunTimerRunStartSignal(100, 0, 7, 1, 8, 1, 1, 1, false));
    const int32_t self = OSUtil::GetCurrentPid();
    std::deque<RawDataPointSignal*> idle;
    for (int count = 0; count < WINDOW; ++count)
    {
        auto* signal = new RawDataPointSignal();
        signal->SetForwardPid(core.ManagerPid());
        signal->SetReturnPid(self);
        signal->SetAdvance(1);
        idle.push_back(signal);
    }
    int value = 0;
    long residentAtStart = 0;
    for (auto _ : state)
    {
        int sent = 0;
        int back = 0;
        while (back < POINTS_PER_ITERATION)
        {
            while (!idle.empty() && sent < POINTS_PER_ITERATION)
            {
                RawDataPointSignal* signal = idle.front();
                idle.pop_front();
                RawDataDataSignal::ItemList kept;
                signal->SwapItems(kept);  // the points the manager gave back go here
                signal->AddInt32Point(5, RawDataTimeStamp(), ++value);
                OSUtil::Send(signal, core.TimerPid());
                ++sent;
            }
            SignalHandle<RawDataPointSignal> returned = ReceiveSignal<RawDataPointSignal>(-1);
            idle.push_back(returned.release());
            ++back;
        }
        if (residentAtStart == 0)
            residentAtStart = residentKilobytes();
    }
    for (RawDataPointSignal* signal : idle)
        signal->free();
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * POINTS_PER_ITERATION,
                                                    benchmark::Counter::kIsRate);
    state.counters["records stored"] = static_cast<double>(core.Result().RecordCount());
    state.counters["RSS growth kB"] = static_cast<double>(residentKilobytes() - residentAtStart);
}
BENCHMARK(PointRoad)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sends each signal straight back.
void SignalRoundTrip(benchmark::State& state)
{
    FunctionProcess echo("Echo", [] {
        for (;;)
        {
            SigBase* signal = OSUtil::Receive(nullptr, -1);
            signal->ReturnToSender();
        }
    });
    for (auto _ : state)
    {
        OSUtil::Send(new RawDataTickSignal(), echo.Pid());
        SignalHandle<RawDataTickSignal> back = ReceiveSignal<RawDataTickSignal>(-1);
    }
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SignalRoundTrip)->UseRealTime();

// Monitor cycles of period 1, one per tick, with 20 sources in the simple set: the ticks go to the
// manager in series of 100, so that the handing over of signals overlaps and the time of a cycle is
// the manager's own work for it: ExecuteMonitor, the record's send and the return of its signal.
void ExecuteMonitorTwentySources(benchmark::State& state)
{
    RawDataCore core;
    std::string sources;
    for (uint16_t source = 1; source <= 20; ++source)
    {
        core.Describe(source, "s" + std::to_string(source), Rational(1, 1000));
        core.SendPoint(source, source);
        sources += (source > 1 ? "," : "") + std::to_string(source);
    }
    (void)WaitUntil([&] { return core.Ask("RAWD:SIG:DATA? 20").find("no data") == std::string::npos; });
    core.OpenMonitor();
    (void)core.Ask("RAWD:SSIGMON:ADD " + sources, CONTROLLER);
    (void)core.Ask("RAWD:SIGMON:TIME 1", CONTROLLER);
    (void)core.Ask("RAWD:SIGMON 1", CONTROLLER);
    const int32_t manager = core.ManagerPid();
    const auto tick = [&] {
        auto* signal = new RawDataTimerTickSignal();
        signal->SetTimeStamp(std::make_unique<RawDataRunRecord>());
        OSUtil::Send(signal, manager);
    };
    // The first cycle of 10 ticks, then the first of period 1 with its info record.
    for (int count = 0; count < 11; ++count)
        tick();
    (void)WaitUntil([&] { return core.Tavok().RecordCount() >= 4; });
    size_t records = core.Tavok().RecordCount();
    // Fewer than the unit's free records, so that none is dropped while the signals come back.
    constexpr int SERIES = 100;
    for (auto _ : state)
    {
        for (int count = 0; count < SERIES; ++count)
            tick();
        records += SERIES;
        while (core.Tavok().RecordCount() < records)
            std::this_thread::yield();
    }
    state.counters["per cycle"] = benchmark::Counter(static_cast<double>(state.iterations()) * SERIES,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ExecuteMonitorTwentySources)->UseRealTime()->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
