// The concurrent transport's allocation in process: a client process allocates the robot and releases
// the handle again, one allocation action and one release action to the allocation device and back, as
// pairs per second.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "ConcurrTrnspAct_Allocate.h"
#include "CoreConfiguration.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportAllocation.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OpSeqDeviceProcess.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

namespace
{
// Times allocate and release pairs against a host that main builds once and the benchmark reaches
// through a global pointer. Work that needs the block's context runs in a short-lived process, and
// this function waits for that process, so bodies may capture the caller's locals by reference.
// Inside it, each action is executed and its return awaited before the next one starts.
void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("ConcurrentTransportBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// The next action that comes back to the calling process.
SignalHandle<ConcurrTrnspAct_Allocate> Returned()
{
    // The wait is bounded, so callers test the handle before they read the reply.
    return ReceiveSignal<ConcurrTrnspAct_Allocate>(WAIT_UNTIL_BOUND_MS);
}

// The two devices are the program's single instances: one host runs them for every run of the benchmark.
struct Host
{
    Host() : block(OSUtil::CreateBlock("ConcurrentTransportBench", 0, "", true))
    {
        InBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("ConcurrentTransportBenchCore");
            core->SetInterruptsOpen(true);
            init = new InitSignal(block, 0);
            // The init signal is set only while the device process is constructed, then cleared;
            // the same signal is passed to both phases below.
            AppProcess::SetInitSignal(init);
            process = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
            AppProcess::SetInitSignal(nullptr);
            // Both devices are added before the process starts and before the init phases run.
            process->addDevice(&DeviceConcurrentTransport::instance());
            process->addDevice(&DeviceConcurrentTransportAllocation::instance());
            process->Start();
            runInitPhase(1, init);
            runInitPhase(2, init);
        });
    }
    ~Host()
    {
        // Tear-down reverses the set-up: the process goes before the core, both inside the block.
        // The block is killed last because InBlock still needs it here.
        InBlock(block, [&] {
            process.reset();
            core.reset();
        });
        init->free();
        OSUtil::KillBlock(block);
    }

    int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<OpSeqDeviceProcess> process;
    InitSignal* init = nullptr;
};
Host* host = nullptr;

void AllocateAndRelease(benchmark::State& state)
{
    // Set inside the runner process and read after InBlock has returned, so the error is reported
    // from the benchmark's own function.
    bool failed = false;
    // The whole timed loop runs in one process, so starting the runner is not paid per pair and
    // the actions come back to the process that waits for them.
    InBlock(host->block, [&] {
        for (auto _ : state)
        {
            (new ConcurrTrnspAct_Allocate(ConcurrTrnspAct_Allocate::JOB_ALLOCATE, 0, false, -1, -1))->execute();
            SignalHandle<ConcurrTrnspAct_Allocate> allocated = Returned();
            if (!allocated || allocated->getReply() != 0)
            {
                failed = true;
                break;
            }
            (new ConcurrTrnspAct_Allocate(ConcurrTrnspAct_Allocate::JOB_RELEASE, allocated->issuedHandle, false, -1,
                                          -1))
                ->execute();
            SignalHandle<ConcurrTrnspAct_Allocate> released = Returned();
            // The release must succeed too, as the next pass allocates again.
            if (!released || released->getReply() != 0)
            {
                failed = true;
                break;
            }
        }
    });
    if (failed)
        state.SkipWithError("an allocation or release did not come back done");
    // One iteration is one pair, so 1,000 iterations in 0.5 s show as 2,000 pairs per second.
    state.counters["pairs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because the caller spends part of each pair waiting for a reply.
BENCHMARK(AllocateAndRelease)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The host must exist before the benchmarks run, since they dereference the pointer without a
    // check.
    host = new Host();
    benchmark::RunSpecifiedBenchmarks();
    delete host;
    benchmark::Shutdown();
    return 0;
}
