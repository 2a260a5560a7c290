// The program with three hosted slaves whose cores are taken down and made again twenty times, as its
// users see memory from outside. Each round stops the three slaves' simulators from the debug shell
// ("CoreManagementStopSlave") and has each hosted core give up its host at once ("~HOST" with no delay,
// from a controller of the core's own on port 9100), so that the CAN-slave administration has the core
// taken down over its DEINIT phases; then it starts the simulators again ("CoreManagementStartSlave"),
// so that each slave announces itself and is hosted in a core made anew. (A slave left to its host's
// silence would come back only after 50 s.) After each rebuild, the program's resident memory and thread
// count; the counters give the resident memory after the first two rebuilds and what the further ones
// added. The program measured is the PelkoHost of this build, run as its users run it (no allocator
// settings in its environment).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ResidentMemory.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

namespace
{
constexpr unsigned ADDRESS = 198;
constexpr int REBUILDS = 20;
// The rebuilds after which the program has made every kind of thing it makes again: growth after them
// is what each further rebuild keeps.
constexpr int SETTLING_REBUILDS = 2;
const std::vector<std::string> SLAVE_TYPES = {"P5107K", "P5108K", "P5109K"};
// The program's own module as the slaves' host, given up at once.
const std::string GIVE_UP_HOST = "~HOST \"" + std::string(RunningHost::MODULE_TYPE) + ":" + RunningHost::SERIAL + "\",0";

std::string SlaveId(size_t place)
{
    return SLAVE_TYPES[place] + ":" + RunningSlaveHost::SlaveSerial(place);
}

std::string TakenDownLine(size_t place)
{
    return "DINI: (6) send to " + SLAVE_TYPES[place] + "_" + RunningSlaveHost::SlaveSerial(place);
}

std::string StartedLine(size_t place)
{
    return HostedCoreStartedLine(SLAVE_TYPES[place], RunningSlaveHost::SlaveSerial(place));
}

// Waits for the line of each hosted core written after `from`: false when one does not come in time.
bool EachCoreWrote(ChildProcess& program, size_t from, std::string (*line)(size_t place))
{
    for (size_t place = 0; place < SLAVE_TYPES.size(); ++place)
        if (!program.WaitForErrorTextAfter(line(place), from, RunningHost::START_WAIT_MS))
            return false;
    return true;
}

// The end of the program's output, to show where a rebuild stopped.
std::string LastLines(const std::string& output)
{
    constexpr size_t SHOWN = 6000;
    return output.substr(output.size() > SHOWN ? output.size() - SHOWN : 0);
}

// Takes the three hosted cores down and has them made again: true once all three take commands again.
// Each slave's simulator is stopped, its core is told by a controller of its own that its host is given
// up now ("~HOST" with no delay), so that it has itself removed, and once the three are taken down the
// simulators start again and announce their slaves.
bool RebuildHostedCores(RunningHost& host)
{
    ChildProcess& program = host.Program();
    const size_t beforeStop = program.ErrorOutput().size();
    for (size_t place = 0; place < SLAVE_TYPES.size(); ++place)
    {
        program.Type("call CoreManagementStopSlave(\"" + SlaveId(place) + "\")");
        HostController controller(host, RunningSlaveHost::SlaveSerial(place));
        const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPES[place], "IN");
        if (unit == HostController::REFUSED || controller.Ask(unit, GIVE_UP_HOST).rfind("RA ", 0) != 0)
            return false;
    }
    if (!EachCoreWrote(program, beforeStop, &TakenDownLine))
        return false;
    const size_t beforeStart = program.ErrorOutput().size();
    for (size_t place = 0; place < SLAVE_TYPES.size(); ++place)
        program.Type("call CoreManagementStartSlave(\"" + SlaveId(place) + "\")");
    return EachCoreWrote(program, beforeStart, &StartedLine);
}

void HostedCoreRebuilds(benchmark::State& state)
{
    for (auto _ : state)
    {
        RunningSlaveHost started("HostedCoreRebuildBench", ADDRESS, SLAVE_TYPES);
        if (!started.ready)
        {
            state.SkipWithError("the program or its hosted cores did not start");
            return;
        }
        ChildProcess& program = started.host.Program();
        std::printf("started: resident %zu kB, %zu threads\n", ResidentKilobytes(program.Pid()),
                    ThreadCount(program.Pid()));
        size_t settled = 0;
        size_t last = 0;
        for (int rebuild = 1; rebuild <= REBUILDS; ++rebuild)
        {
            if (!RebuildHostedCores(started.host))
            {
                std::fprintf(stderr, "%s\n", LastLines(program.ErrorOutput()).c_str());
                state.SkipWithError("the hosted cores were not made again");
                return;
            }
            last = ResidentKilobytes(program.Pid());
            if (rebuild == SETTLING_REBUILDS)
                settled = last;
            std::printf("rebuild %2d: resident %zu kB, %zu threads\n", rebuild, last, ThreadCount(program.Pid()));
            std::fflush(stdout);
        }
        state.counters["resident_after_2_kB"] = static_cast<double>(settled);
        state.counters["resident_after_20_kB"] = static_cast<double>(last);
        state.counters["growth_3_to_20_kB"] = static_cast<double>(last) - static_cast<double>(settled);
        started.host.Stop();
    }
}
BENCHMARK(HostedCoreRebuilds)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
