// The system state machines of a dynamic core in a real event controller: the preparation of the whole
// definition in the controller's hardware phase, the time from "BAT 1" to its state event 'S' 136 at the
// block's event target (median and 99th percentile), and the rate of "BAT 1"/"BAT 0" pairs with every
// state event counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "EventController.h"
#include "EventControllerInstance.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "SystemStm.h"
#include "TotabSignal.h"
#include "UserConds.h"
#include "WaitUntil.h"

namespace
{
constexpr const char* RECEIVERS[] = {"RunTimer",      "MoccaMessageHandler", "MoccaProcess", "Parser",
                                     "ListCuProcess", "LEDHandler",          "QTNProcess",   "DynamicMiscMain"};
constexpr int32_t BAT = 10927;
constexpr int32_t START_UP_DONE = 4;
constexpr int32_t BATCH_EVENT = 136;
constexpr int32_t NO_BATCH_EVENT = 137;
constexpr int LATENCY_SAMPLES = 1000;
constexpr int PAIRS_PER_ITERATION = 1000;
using Clock = std::chrono::steady_clock;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("SystemStmBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A core's block: the receivers of the definition, its configuration, its event controller and its event
// target, which counts the batch state events and notes when the last 'S' 136 came.
class CoreBlock
{
public:
    CoreBlock() : block(OSUtil::CreateBlock("SystemStmBench", 0, "", true))
    {
        for (const char* name : RECEIVERS)
        {
            recorders.push_back(std::make_unique<RecordingProcess>());
            processes.push_back(std::make_unique<ScopedProcess>(*recorders.back(), name, block));
        }
        eventTarget.onSignal = [this](SigBase* signal) {
            auto* event = signalCast<EventSignal>(signal);
            if (event != nullptr && event->getTypeChar() == 'S' &&
                (event->getEventId() == BATCH_EVENT || event->getEventId() == NO_BATCH_EVENT))
            {
                if (event->getEventId() == BATCH_EVENT)
                    batchAt = Clock::now().time_since_epoch().count();
                ++batchEvents;
            }
            signal->free();
        };
        processes.push_back(std::make_unique<ScopedProcess>(eventTarget, "EvCuProcess", block));
        InBlock(block, [&] {
            configuration = std::make_unique<CoreConfiguration>("SystemStmBench");
            configuration->SetType(4);
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("EvCuProcess", processes.back()->pid);
            AppProcess::SetInitSignal(initSignal);
            access = std::make_unique<EventControllerInstance>(true);
            AppProcess::SetInitSignal(nullptr);
        });
    }
    ~CoreBlock()
    {
        InBlock(block, [&] {
            UserConds::destroy();
            access.reset();
            configuration.reset();
        });
        initSignal->free();
        processes.clear();
        OSUtil::KillBlock(block);
    }
    void runPhase(int32_t phase)
    {
        InBlock(block, [&] { runInitPhase(phase, initSignal); });
    }
    // Phases 1 and 2, the definition sent in phase 1.
    void registerDefinition()
    {
        runPhase(1);
        InBlock(block, [&] { defineSystemStm(initSignal->getPid("EventController")); });
        runPhase(2);
    }
    // The registration, the preparation and the end of the start-up.
    void start()
    {
        registerDefinition();
        runPhase(EventController::PHASE_PREPARE);
        InBlock(block, [] { EventController::sendTrigger(START_UP_DONE); });
    }
    int32_t controllerPid() const { return access->getController()->GetPid(); }

    const int32_t block;
    std::atomic<int64_t> batchEvents{0};
    std::atomic<Clock::rep> batchAt{0};

private:
    std::vector<std::unique_ptr<RecordingProcess>> recorders;
    RecordingProcess eventTarget;
    std::vector<std::unique_ptr<ScopedProcess>> processes;
    std::unique_ptr<CoreConfiguration> configuration;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<EventControllerInstance> access;
};

// "BAT <value>" from a command unit, to the controller; answered before this returns.
void batch(int32_t controller, int32_t value)
{
    auto* instruction = new TotabSignal(BAT);
    instruction->setArgList(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 0, false));
    instruction->setOriginCommandUnit();
    SigBase* signal = instruction;
    if (OSUtil::SendSynchronousSignal(signal, controller, nullptr, -1) == OSUtil::SYNC_RETURNED)
        instruction->free();
}

void SystemStmPreparation(benchmark::State& state)
{
    for (auto _ : state)
    {
        CoreBlock core;
        core.registerDefinition();
        const auto begin = Clock::now();
        core.runPhase(EventController::PHASE_PREPARE);
        const std::chrono::duration<double> took = Clock::now() - begin;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(SystemStmPreparation)->UseManualTime()->Unit(benchmark::kMillisecond);

void BatchToStateEvent(benchmark::State& state)
{
    CoreBlock core;
    core.start();
    std::vector<double> micros;
    for (auto _ : state)
    {
        micros.clear();
        InBlock(core.block, [&] {
            for (int sample = 0; sample < LATENCY_SAMPLES; ++sample)
            {
                const int64_t before = core.batchEvents;
                const Clock::rep sent = Clock::now().time_since_epoch().count();
                batch(core.controllerPid(), 1);
                (void)WaitUntil([&] { return core.batchEvents > before; });
                micros.push_back(static_cast<double>(Clock::duration(core.batchAt - sent).count()) *
                                 Clock::period::num * 1e6 / Clock::period::den);
                batch(core.controllerPid(), 0);
                (void)WaitUntil([&] { return core.batchEvents > before + 1; });
            }
        });
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BatchToStateEvent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BatchPairs(benchmark::State& state)
{
    CoreBlock core;
    core.start();
    int64_t expected = 0;
    for (auto _ : state)
    {
        InBlock(core.block, [&] {
            for (int pair = 0; pair < PAIRS_PER_ITERATION; ++pair)
            {
                batch(core.controllerPid(), 1);
                batch(core.controllerPid(), 0);
            }
        });
        expected += 2 * PAIRS_PER_ITERATION;
        (void)WaitUntil([&] { return core.batchEvents >= expected; });
    }
    state.SetItemsProcessed(state.iterations() * PAIRS_PER_ITERATION);
    state.counters["lost"] = static_cast<double>(expected - core.batchEvents);
}
BENCHMARK(BatchPairs)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
