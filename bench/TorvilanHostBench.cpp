// The hosted solvent and valve module of the headless program, seen from outside: from the end of its
// core's INIT phase 6 until its sequencer program is parsed into its lists (the last list answers
// "COSY:DUMP"; its phases themselves are measured in PelkoHostBench); "LGHT?" through port 9100 and the
// bus to that core, beside the same line to the module's own first core (which refuses it): what the bus
// road adds to a round trip. Each round trip as the median and 99th percentile of its rounds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
constexpr int ROUND_TRIPS = 2000;
// Round trips before the measured ones, so that the caches and the scheduler have settled.
constexpr int WARM_UP = 100;
// The bound of each wait for the hosted core's start-up (it waits about 8 s before its phase 1).
constexpr int START_UP_MS = 60000;
// The last of the hosted core's built-in lists.
const std::string LAST_LIST = "COSY:DUMP -620";

using Clock = std::chrono::steady_clock;

// The moment text has come in the program's output after from, read as the output arrives (within a
// millisecond); false when it does not come within the bound.
bool SeenAt(ChildProcess& program, const std::string& text, size_t from, Clock::time_point& at)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(START_UP_MS);
    while (Clock::now() < end)
    {
        if (program.ErrorOutput().find(text, from) != std::string::npos)
        {
            at = Clock::now();
            return true;
        }
        (void)program.WaitForErrorText("\x01", 1);
    }
    return false;
}

struct HostedModule
{
    explicit HostedModule(const std::string& name)
        : pipe(name + "-" + std::to_string(getpid())), hub(StartHub(pipe)), root(name.c_str()),
          host(root, 70, {"/PIPE", pipe, "/SLAVE", std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL})
    {
    }

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
    TestFolder root;
    RunningHost host;
};

void HostedCoreListsBuilt(benchmark::State& state)
{
    for (auto _ : state)
    {
        HostedModule module("TorvilanHostBenchStart");
        ChildProcess& program = module.host.Program();
        Clock::time_point sixth;
        if (!module.host.Ready() || !SeenAt(program, "INIT: (6) send to " + std::string(SLAVE_TYPE) + "_", 0, sixth))
        {
            state.SkipWithError("the hosted core did not start");
            return;
        }
        HostController controller(module.host);
        const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        Clock::time_point built = Clock::now();
        while (unit != HostController::REFUSED && controller.Ask(unit, LAST_LIST) != "RA 00000 " + LAST_LIST &&
               Clock::now() - sixth < std::chrono::milliseconds(START_UP_MS))
            built = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(built - sixth).count());
    }
}

void LightQueryRoundTrip(benchmark::State& state)
{
    HostedModule module("TorvilanHostBenchLight");
    ChildProcess& program = module.host.Program();
    if (!module.host.Ready() || !program.WaitForErrorText("INIT: (6) send to " + std::string(SLAVE_TYPE) + "_", START_UP_MS))
    {
        state.SkipWithError("the hosted core did not start");
        return;
    }
    HostController controller(module.host);
    const uint16_t hosted = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    const uint16_t own = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    if (hosted == HostController::REFUSED || own == HostController::REFUSED)
    {
        state.SkipWithError("no input unit on a core");
        return;
    }
    // A light query on the unit's core, answered.
    const auto light = [&](uint16_t unit) {
        return [&controller, unit] { return !controller.Ask(unit, "LGHT?").empty(); };
    };
    TimeRoundTripsSideBySide(state, WARM_UP, {{light(hosted), "hosted_"}, {light(own), "own_core_"}},
                             "an instruction got no answer");
}
}  // namespace

BENCHMARK(HostedCoreListsBuilt)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LightQueryRoundTrip)->Iterations(ROUND_TRIPS)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
