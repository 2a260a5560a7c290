// Time-sliced fractions on the real clock: a run of the block's run timer, the repetitive-notification
// administration on its own timer, and a fraction-collection device in trigger mode 1 with 1 s slices,
// ticked every 20 ms on its own thread and answered at once by its hardware side. Counted over the
// argument's seconds of run time: the begins of sliced fractions, their drift from the marks of their
// slices (run start plus one slice per begin; the run timer counts in 10 ms) and the latest begin after
// its mark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "DeviceFractionCollection.h"
#include "EventSignal.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionCollectionHWIFSig.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionDataConfigSig.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "MoccaSignals.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RepetitiveNotificationAdminProcess.h"
#include "RepetitiveNotificationSignals.h"
#include "RunTimer.h"
#include "SigBase.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "TriggerModeComplete.h"
#include "WaitUntil.h"

namespace
{
constexpr double SLICE = 1.0;
constexpr int32_t TICK_MS = 20;
// The remote-start enable of the run timer's internal events.
constexpr int32_t ENABLE_REMOTE_START = 43;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("FractionSlicesBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// What the device's thread saw: the run times of the sliced begins and how late each came after the
// mark of its slice.
struct Seen
{
    double start = 0.0;
    std::vector<double> begins;
    // Seconds after the mark of its slice, of begin k (the first begins at once).
    double lateness(size_t k) const { return begins[k] - (start + static_cast<double>(k) * SLICE); }
    // The mean lateness of the count begins from first on.
    double meanLateness(size_t first, size_t count) const
    {
        double sum = 0.0;
        for (size_t k = first; k < first + count; ++k)
            sum += lateness(k);
        return sum / static_cast<double>(count);
    }
};

// A device whose raw-data processes and broker are its own thread (it frees what comes), one unit of
// 24 × 30 positions of ample volume (more than the run's fractions: out of positions, a slice would
// give the error instead of its begin), a flow, and trigger mode 1 with 1 s slices taken over as the
// run is in progress.
void Collect(double seconds, int32_t admin, Seen& seen)
{
    const int32_t self = OSUtil::GetCurrentPid();
    DeviceFractionCollection device;
    InitSignal init(OSUtil::GetCurrentBlock(), 1);
    for (const char* name : {"RawDataManagerProcess", "RawDataTimerProcess", "Remote"})
        init.setPid(name, self);
    init.setPid("RepetitiveNotificationAdminProcess", admin);
    device.initPhase1(&init);
    device.getCluster().registerCluster(-1);
    device.setHWPid(self);
    FractionCollectionHWReadySig ready(1);
    device.handleHWReady(&ready);
    FractionDataConfigSig sources(200);
    device.handleFractionDataConfig(&sources);
    ODF_PlateGrid grid;
    grid.grid_idx = 1;
    grid.grid_num_points = ODF_Vector2I{30, 24};
    grid.volume = 1.0e9;
    device.getPositions().processTrayConfigurationChanged(
        FractionBedConfigurationSig(15, grid, "Plate", 1, 1, FractionCollectionPosition::NORMAL_POS));
    device.getCollectorSettings().setFlow(600.0);
    device.setFractionCollectionScheme(1);
    device.setCurrentPosition(FractionCollectionPosition(1, 1, 1, 1, 1, FractionCollectionPosition::NORMAL_POS));
    device.setInRun(true);
    device.getCurrentTriggerMode().mode = 1;
    device.getCurrentTriggerMode().timeSlice = SLICE;
    const double start = device.getRunTime();
    seen.start = start;
    device.processTriggerMode(start);

    uint64_t nextTick = OSUtil::GetMsTicks64() + TICK_MS;
    while (device.getRunTime() < start + seconds - SLICE / 2)
    {
        const uint64_t now = OSUtil::GetMsTicks64();
        if (now >= nextTick)
        {
            device.processTriggerList(device.getRunTime());
            nextTick += TICK_MS;
            continue;
        }
        SigBase* signal = OSUtil::Receive(nullptr, static_cast<int32_t>(nextTick - now));
        if (signal == nullptr)
            continue;
        if (auto* due = signalCast<RepetitiveNotificationSignal>(signal))
        {
            device.processRepetitiveNotification(due->getId(), due->getTimeMark(), due->getVolumeMark());
            signal->free();
        }
        else if (auto* request = signalCast<FractionCollectionHWIFSig>(signal))
        {
            if (auto* begin = signalCast<FractionBeginSig>(signal); begin != nullptr && begin->collectingState == 1)
                seen.begins.push_back(device.getRunTime());
            request->setReply(FractionCollectionHWIFSig::REPLY_DONE);
            device.acknowledgeRequest(request);
        }
        else
            signal->free();
    }
    device.deinitPhase1();
    while (SigBase* left = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        left->free();
}

void TimeSlicedFractions(benchmark::State& state)
{
    // The timer service that clocks the processes' timers in real time.
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    TimeBaseInterrupt interrupt;
    TimeBaseInterrupt::setTargetPid(server.getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    const int32_t block = OSUtil::CreateBlock("FractionSlicesBench", 0, "", true);
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<RunTimer> timer;
    std::unique_ptr<RepetitiveNotificationAdminProcess> admin;
    InitSignal* init = nullptr;
    InBlock(block, [&] {
        core = std::make_unique<CoreConfiguration>("FractionSlicesBenchCore");
        core->SetInterruptsOpen(true);
        timer = std::make_unique<RunTimer>(true);
        timer->Start();
        init = new InitSignal(block, 0);
        AppProcess::SetInitSignal(init);
        admin = std::make_unique<RepetitiveNotificationAdminProcess>(true);
        AppProcess::SetInitSignal(nullptr);
        admin->Start();
        // Phase 6 starts the administration's own timer.
        runInitPhase(6, init);
    });
    Seen seen;
    for (auto _ : state)
    {
        InBlock(block, [&] {
            OSUtil::Send(new EventSignal('I', ENABLE_REMOTE_START, 0, 0, false), timer->GetPid());
            OSUtil::Send(new RemoteStartSignal(), timer->GetPid());
        });
        (void)WaitUntil([&] { return timer->runIsActive(); });
        const uint64_t startMs = OSUtil::GetMsTicks64();
        std::atomic<bool> done{false};
        FunctionProcess device(
            "FractionSlicesBenchDevice",
            [&] {
                Collect(static_cast<double>(state.range(0)), admin->GetPid(), seen);
                done = true;
            },
            block);
        while (!done.load())
            OSUtil::Delay(100);
        state.SetIterationTime(static_cast<double>(OSUtil::GetMsTicks64() - startMs) / 1000.0);
    }
    // Drift: how much later after their marks the last five begins came than the first five that waited
    // for a mark (the administration checks every 100 ms, the device ticks every 20 ms: single begins
    // come up to that late, which is jitter, not drift).
    constexpr size_t WINDOW = 5;
    const size_t begins = seen.begins.size();
    state.counters["begins"] = static_cast<double>(begins);
    if (begins > 2 * WINDOW + 1)
    {
        state.counters["drift_ms"] =
            (seen.meanLateness(begins - WINDOW, WINDOW) - seen.meanLateness(1, WINDOW)) * 1000.0;
        double latest = 0.0;
        for (size_t k = 1; k < begins; ++k)
            latest = std::max(latest, seen.lateness(k));
        state.counters["latest_after_mark_ms"] = latest * 1000.0;
    }
    InBlock(block, [&] {
        admin.reset();
        timer->terminate();
        timer.reset();
        core.reset();
    });
    if (init != nullptr)
        init->free();
    OSUtil::KillBlock(block);
}
BENCHMARK(TimeSlicedFractions)->Arg(20)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
