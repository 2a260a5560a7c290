// The connector's lines inside their process: the 100 ms tick of eight idle input lines, which an idle
// "DQNProcess" runs ten times a second, counted for its allocations, beside the same tick while every
// line holds a wait that counts down; and eight slave lines queried at once, whose requests go to the
// slave one at a time, each after the answer to the one before, and are answered in the order asked;
// and the 24 V supervision of one batch of eight voltage and eight current samples, counted for its
// allocations, which runs in the 24 V interrupt at each 4 ms step while the output is on.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "GpioInputPin.h"
#include "ProcessTestSupport.h"
#include "SlaveGpioInputPin.h"
#include "SlaveRequestQueue.h"
#include "Supply24VCheck.h"
#include "TotabSignal.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t LINES = 8;

// An input line whose edge-reporting switch goes nowhere: the tick never reaches the hardware.
class QuietLine : public GpioInputPin
{
public:
    using GpioInputPin::GpioInputPin;

protected:
    void setEdgeReporting(bool) override {}
    void requestLevel() override {}
};

void IdleLineTicks(benchmark::State& state)
{
    const bool waiting = state.range(0) != 0;
    ControllerBlock core("DQNBenchCore");
    core.run([&] {
        std::vector<std::unique_ptr<GpioInputPin>> lines;
        for (int32_t line = 0; line < LINES; ++line)
        {
            lines.push_back(std::make_unique<QuietLine>(line, 0));
            // Waits of the longest time: they count down and never end here.
            if (waiting)
                lines.back()->addWait(GpioInputPin::HIGH, nullptr, int64_t{9999999} * 600);
        }
        uint64_t ticks = 0;
        const uint64_t before = allocations.load();
        for (auto _ : state)
        {
            for (auto& line : lines)
                line->tick();
            ++ticks;
        }
        state.counters["allocations_per_tick"] =
            static_cast<double>(allocations.load() - before) / static_cast<double>(ticks == 0 ? 1 : ticks);
    });
}
BENCHMARK(IdleLineTicks)->Arg(0)->Arg(1);

// The slave's stand-in answers every request the queue sends with the level report of its line.
void EightSlaveLinesQueriedAtOnce(benchmark::State& state)
{
    std::vector<uint8_t> asked;
    RecordingProcess proxyProcess;
    proxyProcess.onSignal = [&](SigBase* signal) {
        if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        {
            uint8_t data[2] = {};
            (void)message->copyData(data, 2);
            asked.push_back(data[0]);
        }
        signal->free();
    };
    ScopedProcess proxy(proxyProcess, "DQNBenchProxy");
    ControllerBlock core("DQNBenchSlaveCore");
    uint64_t outOfOrder = 0;
    uint64_t rounds = 0;
    size_t received = 0;
    core.run([&] {
        SlaveRequestQueue queue(128, proxy.pid);
        std::vector<std::unique_ptr<SlaveGpioInputPin>> lines;
        for (int32_t line = 0; line < LINES; ++line)
            lines.push_back(std::make_unique<SlaveGpioInputPin>(line, 0, queue));
        for (auto _ : state)
        {
            for (auto& line : lines)
            {
                auto* query = new TotabSignal(16672);
                query->setSender(proxy.pid);
                line->queryLevel(query);
            }
            // Each answer lets the next request go: eight round trips.
            for (int32_t line = 0; line < LINES; ++line)
            {
                received += 2;
                if (!proxyProcess.WaitForCount(received - 1))
                    state.SkipWithError("a request did not reach the slave");
                (void)queue.answered();
                lines[line]->levelReport(GpioInputPin::HIGH);
            }
            if (!proxyProcess.WaitForCount(received))
                state.SkipWithError("an answer did not come back");
            ++rounds;
        }
    });
    for (size_t index = 0; index < asked.size(); ++index)
        outOfOrder += asked[index] != index % LINES ? 1 : 0;
    state.counters["requests_per_round"] = static_cast<double>(asked.size()) / static_cast<double>(rounds == 0 ? 1 : rounds);
    state.counters["out_of_order"] = static_cast<double>(outOfOrder);
}
BENCHMARK(EightSlaveLinesQueriedAtOnce)->Unit(benchmark::kMicrosecond);

// Batches inside the limits, the routine's usual case: every sample is checked against both counts.
void Supply24VBatch(benchmark::State& state)
{
    Supply24VCheck check;
    const uint32_t limit = Supply24VCheck::currentLimit(2);
    uint32_t voltage[Supply24VCheck::SAMPLES] = {0x600, 0x601, 0x5FF, 0x600, 0x602, 0x600, 0x5FE, 0x600};
    uint32_t current[Supply24VCheck::SAMPLES] = {0x100, 0x101, 0x0FF, 0x100, 0x102, 0x100, 0x0FE, 0x100};
    uint64_t batches = 0;
    const uint64_t before = allocations.load();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(voltage);
        benchmark::DoNotOptimize(check.check(voltage, current, false, limit));
        ++batches;
    }
    state.counters["allocations_per_batch"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(batches == 0 ? 1 : batches);
}
BENCHMARK(Supply24VBatch);
}  // namespace

BENCHMARK_MAIN();
