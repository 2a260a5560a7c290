// The event controller's rule engine at the scale of a core's system definition (40 machines of four
// states, 150 rules and 10 condition sets): its preparation in the controller's hardware phase, and the
// triggers handled per second, sent from another process; and the throughput of trigger pairs, each
// trigger setting or clearing a condition that moves a machine into a state with a state event. Traces
// are off.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "EventController.h"
#include "EventControllerInstance.h"
#include "FunctionProcess.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "UserConds.h"
#include "UserCondsRegistrationSignal.h"
#include "WaitUntil.h"

namespace
{
constexpr int MACHINES = 40;
constexpr int STATES_PER_MACHINE = 4;
constexpr int RULES = 150;
constexpr int CONDITION_SETS = 10;
constexpr int ENTRIES_PER_SET = 12;
constexpr int TRIGGERS_PER_ITERATION = 5000;
constexpr int PAIRS_PER_ITERATION = 2000;
// The triggers of the pair benchmark and its condition.
constexpr int32_t TRIGGER_ON = 97;
constexpr int32_t TRIGGER_OFF = 98;
constexpr int32_t CONDITION = 74;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("EventControllerBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A block with a controller made under its init signal, so that its INIT phases reach it, and an event
// target that counts the state events.
class BenchBlock
{
public:
    BenchBlock() : block(OSUtil::CreateBlock("EventControllerBench", 0, "", true))
    {
        target.onSignal = [this](SigBase* signal) {
            if (auto* event = signalCast<EventSignal>(signal); event != nullptr && event->getTypeChar() == 'S')
                ++stateEvents;
            signal->free();
        };
        targetProcess = std::make_unique<ScopedProcess>(target, "EvCuProcess", block);
        InBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("EvCuProcess", targetProcess->pid);
            AppProcess::SetInitSignal(initSignal);
            access = std::make_unique<EventControllerInstance>(true);
            AppProcess::SetInitSignal(nullptr);
        });
    }
    ~BenchBlock()
    {
        InBlock(block, [&] {
            UserConds::destroy();
            access.reset();
        });
        initSignal->free();
        targetProcess.reset();
        OSUtil::KillBlock(block);
    }
    void runPhase(int32_t phase)
    {
        InBlock(block, [&] { runInitPhase(phase, initSignal); });
    }
    const int32_t block;
    std::atomic<int64_t> stateEvents{0};

private:
    RecordingProcess target;
    std::unique_ptr<ScopedProcess> targetProcess;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<EventControllerInstance> access;
};

std::string stateName(int machine, int state)
{
    return "M" + std::to_string(machine) + "S" + std::to_string(state);
}

// Machine m has states over conditions 10 + m * 4 + s; every rule names a true and a false state and
// sets and clears a condition; the condition sets name conditions of the machines.
void sendRuleSet()
{
    const int32_t pid = EventController::getEventControllerPid();
    for (int c = 0; c < CONDITION_SETS; ++c)
    {
        auto* sets = new UserCondsRegistrationSignal("BenchConds" + std::to_string(c), nullptr, 0, 0, 0, 0);
        for (int e = 0; e < ENTRIES_PER_SET; ++e)
            sets->addCondition(static_cast<uint32_t>(10 + (c * ENTRIES_PER_SET + e) % 160), "C" + std::to_string(e));
        OSUtil::Send(sets, pid);
    }
    for (int m = 0; m < MACHINES; ++m)
    {
        auto* machine = new StateMachine("Machine" + std::to_string(m));
        for (int s = 0; s < STATES_PER_MACHINE; ++s)
        {
            auto* state = new State(stateName(m, s));
            state->setConditions(State::allTrue, {10 + m * STATES_PER_MACHINE + s});
            state->setStateEvent(100 + s, 0, true);
            machine->addState(state);
        }
        OSUtil::Send(new STMRegistrationSignal(machine), pid);
    }
    for (int r = 0; r < RULES; ++r)
    {
        auto* entry = new RuleBaseEntry(r);
        entry->insertTrueState(stateName(r % MACHINES, r % STATES_PER_MACHINE));
        entry->insertFalseState(stateName((r + 1) % MACHINES, (r + 2) % STATES_PER_MACHINE));
        entry->addAction(new SetCondition(10 + r % 160));
        entry->addAction(new ClearCondition(10 + (r + 7) % 160));
        OSUtil::Send(new RBERegistrationSignal(entry), pid);
    }
}

// A started controller with the system-scale rule set.
void startWithRuleSet(BenchBlock& bench)
{
    bench.runPhase(1);
    bench.runPhase(2);
    InBlock(bench.block, sendRuleSet);
    bench.runPhase(EventController::PHASE_PREPARE);
}

// The hardware phase of the controller: the drain of the registrations and their preparation.
void RulePreparation(benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchBlock bench;
        bench.runPhase(1);
        bench.runPhase(2);
        InBlock(bench.block, sendRuleSet);
        const auto begin = std::chrono::steady_clock::now();
        bench.runPhase(EventController::PHASE_PREPARE);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(RulePreparation)->UseManualTime()->Unit(benchmark::kMillisecond);

// Waits until the controller has handled everything sent to it before: its queue is first in, first
// out, and the query is answered in turn.
void settle(const BenchBlock& bench)
{
    InBlock(bench.block, [] {
        uint32_t mask = 0;
        std::string names;
        (void)EventController::queryReachableStates("", -1, mask, names);
    });
}

// Triggers of the rules, sent from another process of the block and handled by the controller, each
// followed by the recalculation of every machine. The sending alone is timed too: the controller's own
// rate is the overall one as long as the sender is the faster.
void SystemScaleTriggers(benchmark::State& state)
{
    BenchBlock bench;
    startWithRuleSet(bench);
    double sending = 0;
    for (auto _ : state)
    {
        InBlock(bench.block, [&] {
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < TRIGGERS_PER_ITERATION; ++i)
                EventController::sendTrigger(i % RULES);
            sending += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        });
        settle(bench);
    }
    const double triggers = static_cast<double>(state.iterations()) * TRIGGERS_PER_ITERATION;
    state.counters["triggers_per_s"] = benchmark::Counter(triggers, benchmark::Counter::kIsRate);
    state.counters["sent_per_s"] = triggers / sending;
}
BENCHMARK(SystemScaleTriggers)->Unit(benchmark::kMillisecond)->UseRealTime();

void TriggerPairs(benchmark::State& state)
{
    BenchBlock bench;
    InBlock(bench.block, [] {
        const int32_t pid = EventController::getEventControllerPid();
        auto* machine = new StateMachine("Batch");
        auto* on = new State("BatchOn");
        on->setConditions(State::allTrue, {CONDITION});
        on->setStateEvent(136, 0, true);
        auto* off = new State("BatchOff");
        off->setStateEvent(137, 0, true);
        machine->addState(on);
        machine->addState(off);
        OSUtil::Send(new STMRegistrationSignal(machine), pid);
        auto* set = new RuleBaseEntry(TRIGGER_ON);
        set->addAction(new SetCondition(CONDITION));
        OSUtil::Send(new RBERegistrationSignal(set), pid);
        auto* clear = new RuleBaseEntry(TRIGGER_OFF);
        clear->addAction(new ClearCondition(CONDITION));
        OSUtil::Send(new RBERegistrationSignal(clear), pid);
    });
    for (int32_t phase = 1; phase <= EventController::PHASE_PREPARE; ++phase)
        bench.runPhase(phase);
    int64_t expected = 0;
    for (auto _ : state)
    {
        expected += 2 * PAIRS_PER_ITERATION;
        InBlock(bench.block, [] {
            for (int i = 0; i < PAIRS_PER_ITERATION; ++i)
            {
                EventController::sendTrigger(TRIGGER_ON);
                EventController::sendTrigger(TRIGGER_OFF);
            }
        });
        (void)WaitUntil([&] { return bench.stateEvents == expected; });
    }
    state.counters["pairs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PAIRS_PER_ITERATION, benchmark::Counter::kIsRate);
    state.counters["lost_events"] = static_cast<double>(expected - bench.stateEvents);
}
BENCHMARK(TriggerPairs)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
