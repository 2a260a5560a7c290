// The time table's chronologies: assembling a pattern of 3 points from a chronology of 10,000 points,
// and 100 parameter chronologies acting at one point in time, each sending its pattern to the owner, up
// to the owner having received all 100.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ChronologicalOrder.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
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
}  // namespace

BENCHMARK_MAIN();
