// The hosted solvent and valve module's selection valve from port 9100: 1000 alternating "SSVA 0" and
// "SSVA 1", each answered, then the last set point confirmed by the valve (its selects go out one at a
// time, each after the reply to the one before, in the order given), as messages per second, and the
// program's resident memory before and after.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ResidentMemory.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
constexpr int SELECTS = 1000;
constexpr int WAIT_MS = 30000;

using Clock = std::chrono::steady_clock;

// The module's program on a hub of its own, which ends with it.
struct HostedModule : RunningSlaveHost
{
    explicit HostedModule(const char* name) : RunningSlaveHost(name, 72, SLAVE_TYPE) {}
    ~HostedModule() { StopHub(hub); }
};

void AlternatingSelectorASetPoints(benchmark::State& state)
{
    HostedModule started("TorvilanHardwareBenchSSV");
    ChildProcess& program = started.host.Program();
    HostController controller(started.host);
    const uint16_t input =
        started.ready ? controller.OpenOnceKnown(SLAVE_TYPE, "IN") : static_cast<uint16_t>(HostController::REFUSED);
    // The valve's start-up has ended: both selectors are at their first set points.
    if (input == HostController::REFUSED ||
        ::AskUntil(controller, program, input, "ACT:SSVB?", "RA 00000 ACT:SSVB 0", WAIT_MS) != "RA 00000 ACT:SSVB 0")
    {
        state.SkipWithError("the hosted module did not start");
        return;
    }
    const size_t residentBefore = ResidentMegabytes(program.Pid());
    double seconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point begin = Clock::now();
        for (int select = 0; select < SELECTS; ++select)
        {
            const std::string line = "SSVA " + std::to_string(select % 2);
            if (controller.Ask(input, line) != "RA 00000 " + line)
            {
                state.SkipWithError("a set point was not answered");
                return;
            }
        }
        const std::string last = "RA 00000 ACT:SSVA " + std::to_string((SELECTS - 1) % 2);
        if (::AskUntil(controller, program, input, "ACT:SSVA?", last, WAIT_MS) != last)
        {
            state.SkipWithError("the last set point was not reached");
            return;
        }
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    state.counters["messages_per_s"] = SELECTS / seconds;
    state.counters["resident_mb_before"] = static_cast<double>(residentBefore);
    state.counters["resident_mb_after"] = static_cast<double>(ResidentMegabytes(program.Pid()));
}
}  // namespace

BENCHMARK(AlternatingSelectorASetPoints)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
