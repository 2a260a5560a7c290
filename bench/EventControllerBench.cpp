// The event controller's rule engine: the preparation of a core's rule set (40 machines of five states
// and 150 rules, taken and prepared in the controller's hardware phase) and the throughput of trigger
// pairs, each trigger setting or clearing a condition that moves a machine into a state with a state
// event.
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
#include "InitSignal.h"
#include "OSUtil.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "UserConds.h"
#include "WaitUntil.h"

namespace
{
constexpr int MACHINES = 40;
constexpr int STATES_PER_MACHINE = 5;
constexpr int RULES = 150;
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

// Counts the state events of the controllers; triggers go on to the default sender.
class CountingSender final : public EventController::Sender
{
public:
    CountingSender() : previous(EventController::installSender(this)) {}
    ~CountingSender() { EventController::installSender(previous); }
    void trigger(int32_t number) override { previous->trigger(number); }
    void event(int32_t type, int32_t, int32_t) override
    {
        if (type == 'S')
            ++stateEvents;
    }
    std::atomic<int64_t> stateEvents{0};

private:
    Sender* previous;
};

// A block with a controller made under its init signal, so that its INIT phases reach it.
class BenchBlock
{
public:
    BenchBlock() : block(OSUtil::CreateBlock("EventControllerBench", 0, "", true))
    {
        InBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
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
        OSUtil::KillBlock(block);
    }
    void runPhase(int32_t phase)
    {
        InBlock(block, [&] { runInitPhase(phase, initSignal); });
    }
    const int32_t block;

private:
    InitSignal* initSignal = nullptr;
    std::unique_ptr<EventControllerInstance> access;
};

std::string stateName(int machine, int state)
{
    return "M" + std::to_string(machine) + "S" + std::to_string(state);
}

// Machine m has states over conditions 10 + m * 5 + s; every rule names a true and a false state and
// sets and clears a condition.
void sendRuleSet()
{
    const int32_t pid = EventController::getEventControllerPid();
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
        entry->addAction(new SetCondition(10 + r % 200));
        entry->addAction(new ClearCondition(10 + (r + 7) % 200));
        OSUtil::Send(new RBERegistrationSignal(entry), pid);
    }
}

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

void TriggerPairs(benchmark::State& state)
{
    CountingSender sender;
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
        (void)WaitUntil([&] { return sender.stateEvents == expected; });
    }
    state.counters["pairs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PAIRS_PER_ITERATION, benchmark::Counter::kIsRate);
    state.counters["lost_events"] = static_cast<double>(expected - sender.stateEvents);
}
BENCHMARK(TriggerPairs)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
