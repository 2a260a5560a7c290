// The operational-sequence engine under load: the round trip of a top-level action to a no-op device
// in another process (with its 99th percentile), a serial composite of 1,000 no-op leaves, a parallel
// composite of 100 leaves over 4 devices, the locking master serving 3 blocks of 1,000 locked actions
// over 10 keys, and waits on the real clock (1,000 ms from execute to return, also after a 350 ms stall
// of the wait device's thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "CoreConfiguration.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "OpSeqActionGeneric.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionParallel.h"
#include "OpSeqActionSerial.h"
#include "OpSeqActionWait.h"
#include "OpSeqDeviceGeneric.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqDeviceWait.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "WaitUntil.h"

namespace
{
class NoOpDevice;

// A job for a NoOpDevice.
class NoOpAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(NoOpAction)

public:
    void execute() override;
    std::string printParams(const std::string& indent) override { return "NoOpAction" + printState(indent); }

    NoOpDevice* device = nullptr;
};

// A device whose every job is done at once; its lockable channels stand for the keys of the locking
// benchmark. Runs on its host's thread.
class NoOpDevice : public OpSeqDeviceGeneric
{
public:
    explicit NoOpDevice(const char* name, uint32_t channels = 1) : OpSeqDeviceGeneric(true, channels, name, true, false) {}
    void doAction(uint32_t channel, bool) override { finishAction(OpSeqAction::RA_DONE, channel); }
    NoOpAction* NewAction()
    {
        auto* action = new NoOpAction();
        action->device = this;
        return action;
    }
};

TYPED_OBJECT_DEFINE(NoOpAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "NoOpAction", &newTypedObject<NoOpAction>)

void NoOpAction::execute()
{
    OpSeqActionExecuted::execute();
    device->sendAction(this);
}

SigBase* Receive()
{
    static const int any[] = {0};
    return OSUtil::Receive(any, WAIT_UNTIL_BOUND_MS);
}

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("OpSeqBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A block with a running core, a device process hosting the devices (INIT phase 1 run), and its
// sequencing devices.
class BenchBlock
{
public:
    BenchBlock(std::vector<OpSeqDeviceGeneric*> devices, bool withLocking, bool runInit = true)
        : block(OSUtil::CreateBlock("OpSeqBench", 0, "", true))
    {
        Run([&] {
            core = std::make_unique<CoreConfiguration>("OpSeqBenchCore");
            core->SetInterruptsOpen(true);
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            process = std::make_unique<OpSeqDeviceProcess>("OpSeqBenchProcess", !withLocking, 25);
            AppProcess::SetInitSignal(nullptr);
            for (OpSeqDeviceGeneric* device : devices)
                process->addDevice(device);
            process->Start();
            OpSeqDeviceSerial::instance();
            OpSeqDeviceParallel::instance();
            OpSeqDeviceWait::instance();
            if (runInit)
                RunInit();
        });
    }
    ~BenchBlock()
    {
        Run([&] {
            process.reset();
            OpSeqDeviceSerial::destroyInstance();
            OpSeqDeviceParallel::destroyInstance();
            OpSeqDeviceWait::destroyInstance();
            core.reset();
        });
        init->free();
        OSUtil::KillBlock(block);
    }
    void RunInit() { runInitPhase(1, init); }
    void Run(const std::function<void()>& body) const { InBlock(block, body); }

    int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<OpSeqDeviceProcess> process;
    InitSignal* init = nullptr;
};

void TopLevelRoundTrip(benchmark::State& state)
{
    NoOpDevice device("NoOp");
    BenchBlock host({&device}, false);
    std::vector<double> latenciesUs;
    host.Run([&] {
        for (auto _ : state)
        {
            uint32_t startUs = 0;
            const uint64_t startMs = OSUtil::GetMsTicks64(&startUs);
            device.NewAction()->execute();
            SignalHandle<> back(Receive());
            uint32_t endUs = 0;
            const uint64_t endMs = OSUtil::GetMsTicks64(&endUs);
            latenciesUs.push_back(static_cast<double>(endMs - startMs) * 1000.0 + endUs - static_cast<double>(startUs));
        }
    });
    std::sort(latenciesUs.begin(), latenciesUs.end());
    if (!latenciesUs.empty())
        state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(TopLevelRoundTrip)->UseRealTime();

void SerialOfThousandLeaves(benchmark::State& state)
{
    NoOpDevice device("NoOp");
    BenchBlock host({&device}, false);
    host.Run([&] {
        for (auto _ : state)
        {
            auto* serial = new OpSeqActionSerial();
            for (int i = 0; i < 1000; ++i)
                serial->addOpSeqAction(device.NewAction());
            serial->execute();
            SignalHandle<> back(Receive());
        }
    });
}
BENCHMARK(SerialOfThousandLeaves)->UseRealTime()->Unit(benchmark::kMillisecond);

void ParallelOfHundredLeavesOverFourDevices(benchmark::State& state)
{
    NoOpDevice devices[] = {NoOpDevice("NoOp0"), NoOpDevice("NoOp1"), NoOpDevice("NoOp2"), NoOpDevice("NoOp3")};
    BenchBlock host({&devices[0], &devices[1], &devices[2], &devices[3]}, false);
    host.Run([&] {
        for (auto _ : state)
        {
            auto* parallel = new OpSeqActionParallel();
            for (int i = 0; i < 100; ++i)
                parallel->addOpSeqAction(devices[i % 4].NewAction());
            parallel->execute();
            SignalHandle<> back(Receive());
        }
    });
}
BENCHMARK(ParallelOfHundredLeavesOverFourDevices)->UseRealTime()->Unit(benchmark::kMillisecond);

void LockingMasterThreeBlocks(benchmark::State& state)
{
    constexpr int BLOCKS = 3;
    constexpr int ACTIONS = 1000;
    constexpr int KEYS = 10;
    // The keys are the channels of one array device in the master's block.
    NoOpDevice keys("VialArray", KEYS);
    NoOpDevice work[BLOCKS] = {NoOpDevice("Work0"), NoOpDevice("Work1"), NoOpDevice("Work2")};
    BenchBlock first({&keys, &work[0]}, true);
    BenchBlock second({&work[1]}, true);
    BenchBlock third({&work[2]}, true);
    BenchBlock* blocks[BLOCKS] = {&first, &second, &third};
    int64_t served = 0;
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        std::vector<std::unique_ptr<FunctionProcess>> requesters;
        for (int b = 0; b < BLOCKS; ++b)
            requesters.push_back(std::make_unique<FunctionProcess>(
                "OpSeqBenchRequester",
                [&, b] {
                    for (int i = 0; i < ACTIONS; ++i)
                    {
                        auto* locked = new OpSeqActionLocked(false, "Bench");
                        locked->addLock(&keys, i % KEYS);
                        locked->forwardToDevice(work[b].NewAction());
                        locked->execute();
                    }
                    for (int i = 0; i < ACTIONS; ++i)
                    {
                        SignalHandle<> back(Receive());
                        if (back != nullptr)
                            ++done;
                    }
                },
                blocks[b]->block));
        (void)WaitUntil([&] { return done.load() == BLOCKS * ACTIONS; });
        served += done.load();
    }
    state.counters["grants_per_s"] = benchmark::Counter(static_cast<double>(served), benchmark::Counter::kIsRate);
}
BENCHMARK(LockingMasterThreeBlocks)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1,000 ms wait from execute to return; with the argument 1 the wait device's thread is stopped for
// 350 ms meanwhile, and its ticks catch up afterwards without sleeping.
void WaitOnTheRealClock(benchmark::State& state)
{
    BenchBlock host({}, false);
    const bool stall = state.range(0) != 0;
    double elapsedMs = 0;
    for (auto _ : state)
    {
        host.Run([&] {
            const uint64_t start = OSUtil::GetMsTicks64();
            (new OpSeqActionWait(1000))->execute();
            if (stall)
            {
                const int32_t pid = OpSeqDeviceWait::instance()->GetPid();
                OSUtil::Delay(100);
                OSUtil::StopProcess(pid);
                OSUtil::Delay(350);
                OSUtil::StartProcess(pid);
            }
            SignalHandle<> back(Receive());
            elapsedMs = static_cast<double>(OSUtil::GetMsTicks64() - start);
        });
        state.SetIterationTime(elapsedMs / 1000.0);
    }
    state.counters["execute_to_return_ms"] = elapsedMs;
}
BENCHMARK(WaitOnTheRealClock)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
