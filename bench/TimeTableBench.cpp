// The time table's chronologies: assembling a pattern of 3 points from a chronology of 10,000 points,
// and 100 parameter chronologies acting at one point in time, each sending its pattern to the owner, up
// to the owner having received all 100. The time-table process in a block of its own with Parser,
// parameter handler and NV-RAM in memory: 100 "AT" entries end to end, the reload of 100 stored lines
// at INIT phase 6 until the table holds them all, and a reached goal to the due instruction at its owner.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChronologicalOrder.h"
#include "MoccaTestSupport.h"
#include "ParameterHandler.h"
#include "StumblingSignals.h"
#include "StumblingSwitch.h"
#include "TimeTable.h"
#include "TimeTableSignals.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

namespace
{
TotabSignal* Setting(const std::string& mnemonic, int value, int32_t owner)
{
    auto* command = new TotabSignal(22100);
    command->setMnemonic(mnemonic.c_str());
    command->setInstruction("%s %d", mnemonic.c_str(), value);
    command->setAddressee(owner);
    return command;
}

void BM_AssembleFromTenThousandPoints(benchmark::State& state)
{
    ChronologicalOrder chronology(3);
    for (uint32_t time = 0; time < 10000; ++time)
        chronology.setPointInTime(time * 100, Setting("FLOW", static_cast<int>(time), 0));
    chronology.setHome(Setting("FLOW", -1, 0));
    for (auto _ : state)
    {
        SignalHandle<TimePatternSig> pattern(chronology.assemble(500000, 3, false));
        benchmark::DoNotOptimize(pattern.get());
    }
}
BENCHMARK(BM_AssembleFromTenThousandPoints)->Unit(benchmark::kMicrosecond);

void BM_HundredChronologiesDueAtOnce(benchmark::State& state)
{
    FunctionProcess owner("TimeTableBenchOwner", [&] {
        const int32_t self = OSUtil::GetCurrentPid();
        std::vector<std::unique_ptr<ChronologicalOrder>> chronologies;
        for (int i = 0; i < 100; ++i)
        {
            auto chronology = std::make_unique<ChronologicalOrder>(3);
            chronology->setPointInTime(1000, Setting("PAR" + std::to_string(i), 1, self));
            chronology->setPointInTime(2000, Setting("PAR" + std::to_string(i), 2, self));
            chronology->setHome(Setting("PAR" + std::to_string(i), 0, self));
            chronologies.push_back(std::move(chronology));
        }
        for (auto _ : state)
        {
            for (auto& chronology : chronologies)
                chronology->stumbledAt(1000);
            for (int i = 0; i < 100; ++i)
                SignalHandle<TimePatternSig> pattern(ReceiveSignal<TimePatternSig>(OSUtil::RECEIVE_WAIT_FOREVER));
        }
    });
    (void)WaitUntil([&] { return owner.Finished(); });
}
// The iterations run on the owner's thread: real time, not this thread's processor time.
BENCHMARK(BM_HundredChronologiesDueAtOnce)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The owner of "PREP": it notes when it was last given the command and returns it accepted.
class CommandOwner : public AppProcess
{
public:
    CommandOwner() : AppProcess("TimeTableBenchOwner", 20, 8000, 0) {}
    ~CommandOwner() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        auto* command = signalCast<TotabSignal>(signal);
        if (command == nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        given = std::chrono::steady_clock::now().time_since_epoch().count();
        ++count;
        command->setReplyCode(0);
        command->ReturnToSender();
    }

    std::atomic<int64_t> given{0};
    std::atomic<int> count{0};
};

// A block with Parser, parameter handler, time table, a stand-in run timer and the owner of the
// time-table-able command "PREP", started up to INIT phase 5; the NV store outlives the block.
class TimeTableBlock
{
public:
    TimeTableBlock() : block(OSUtil::CreateBlock("TimeTableBench", 0, "", true))
    {
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("TimeTableBenchCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            handler = std::make_unique<ParameterHandler>();
            owner = std::make_unique<CommandOwner>();
            runTimer = std::make_unique<StandInProcess>("RunTimer");
            table = std::make_unique<TimeTable>();
            AppProcess::SetInitSignal(nullptr);
            for (AppProcess* process : std::initializer_list<AppProcess*>{parser.get(), handler.get(), owner.get(),
                                                                          runTimer.get(), table.get()})
                process->Start();
            static const SyntaxTableEntry prep[] = {{"PREP", 13400, "TimeTableBenchOwner", nullptr, 0x10}};
            Parser::registerSyntaxList(1, prep);
            for (int32_t phase = 1; phase <= 5; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    ~TimeTableBlock()
    {
        table.reset();
        runTimer.reset();
        owner.reset();
        handler.reset();
        parser.reset();
        initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
    }
    void Phase6()
    {
        RunInBlock(block, [&] { runInitPhase(6, initSignal); });
    }
    std::string Ask(const std::string& line) { return AskInBlock(block, line); }
    // The size of the "PREP" chronology; -1 without one.
    int32_t Entries()
    {
        int32_t size = -1;
        RunInBlock(block, [&] {
            OSUtil::Send(new QueryChronologySizeSig("PREP"), table->GetPid());
            SignalHandle<QueryChronologySizeSig> answer = ReceiveSignal<QueryChronologySizeSig>(5000);
            if (answer != nullptr && answer->getReplyCode() == 0)
                size = answer->getSize();
        });
        return size;
    }
    // Programs 100 entries, 1.00 s apart, one after the other from one process of the block, as a
    // controller would; answers how many were accepted.
    int HundredEntries()
    {
        int accepted = 0;
        RunInBlock(block, [&] {
            for (int i = 1; i <= 100; ++i)
            {
                OSUtil::Send(new InstructionSignal("AT " + std::to_string(i) + ".00,'PREP'"), Parser::getPid());
                SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
                accepted += answer != nullptr && answer->getReplyCode() == 0 ? 1 : 0;
            }
        });
        return accepted;
    }

    // The run-time source reports the goal at time reached: microseconds until the owner has the
    // instruction due then.
    double GoalToOwner(uint32_t time)
    {
        const int before = owner->count;
        const auto begin = std::chrono::steady_clock::now();
        RunInBlock(block, [&] { OSUtil::Send(new StumblingGoalSig(time), table->getSwitch().GetPid()); });
        while (owner->count == before)
            std::this_thread::yield();
        return static_cast<double>(owner->given - begin.time_since_epoch().count()) / 1000.0;
    }

private:
    int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ParameterHandler> handler;
    std::unique_ptr<CommandOwner> owner;
    std::unique_ptr<StandInProcess> runTimer;
    std::unique_ptr<TimeTable> table;
};

void BM_HundredEntriesWithNvEndToEnd(benchmark::State& state)
{
    MemoryNvStore store;
    TimeTableBlock table;
    table.Phase6();
    int accepted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        (void)table.Ask("AT:DEL");
        state.ResumeTiming();
        accepted = table.HundredEntries();
    }
    state.counters["accepted"] = accepted;
}
BENCHMARK(BM_HundredEntriesWithNvEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadOfHundredLinesAtPhase6(benchmark::State& state)
{
    MemoryNvStore store;
    {
        TimeTableBlock table;
        table.Phase6();
        (void)table.HundredEntries();
    }
    int32_t entries = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto table = std::make_unique<TimeTableBlock>();
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        table->Phase6();
        (void)WaitUntil([&] { return table->Entries() == 100; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        entries = table->Entries();
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_ReloadOfHundredLinesAtPhase6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From the goal the run-time source reports to the due instruction at its owner (the count's own 10 ms
// step is not part of it), including the start of the process that plays the source.
void BM_GoalReachedToOwner(benchmark::State& state)
{
    MemoryNvStore store;
    TimeTableBlock table;
    table.Phase6();
    (void)table.Ask("AT 1.00,'PREP'");
    for (auto _ : state)
        state.SetIterationTime(table.GoalToOwner(100) / 1e6);
}
BENCHMARK(BM_GoalReachedToOwner)->Unit(benchmark::kMicrosecond)->UseManualTime();
}  // namespace

BENCHMARK_MAIN();
