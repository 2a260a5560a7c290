// The hosted solvent and valve module's remote service "Torvilan", used by the module's own debug client
// from port 9100, each answer seen in the client's trace on the console: 10,000 cycles of LOCK, SWITCH and
// UNLOCK of rotary valve 1 (the whole time, and the program's resident memory before and after); one
// remote SWITCH of the selection valve from the command to the traced answer, beside a bare remote round
// trip of the same run (an INIT of a part the client does not hold, which the service refuses at once),
// each as the median and 99th percentile of its rounds.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "ResidentMemory.h"
#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
constexpr int CYCLES = 10000;
constexpr int ROUND_TRIPS = 2000;
constexpr int WARM_UP = 100;
constexpr int WAIT_MS = 30000;
const std::string RECEIVES = "TorvilanDebugClient::sigHandler(RemoteTorvilanCommandSig) receives command ";

// The module with its debug client connected to the module's own service and traced on the console.
struct ConnectedModule : RunningSlaveHost
{
    explicit ConnectedModule(const char* name) : RunningSlaveHost(name, 71, SLAVE_TYPE), program(host.Program())
    {
        if (!ready)
            return;
        input = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        for (const char* line : {"bshell 6", "ton", "set TorvilanDebugClient stream"})
            program.Type(line);
        ready = input != HostController::REFUSED &&
                TraceSettingsInForce(program, "TorvilanDebugClient") &&
                ::AskUntil(controller, program, input, "ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 1", WAIT_MS) ==
                    "RA 00000 ACT:VLV1:POS 1" &&
                Exchange("TORV:~CON \"" + std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL + "\"",
                         "accepts connection, RSID is");
    }

    // The command is acknowledged and the client traces the text afterwards.
    bool Exchange(const std::string& command, const std::string& traced)
    {
        const size_t from = program.ErrorOutput().size();
        return controller.Ask(input, command) == "RA 00000 " + command &&
               program.WaitForErrorTextAfter(traced, from, WAIT_MS);
    }

    ChildProcess& program;
    HostController controller{host};
    uint16_t input = HostController::REFUSED;
};

void ValveLockSwitchUnlockCycles(benchmark::State& state)
{
    ConnectedModule module("TorvilanRemoteBenchCycles");
    if (!module.ready)
    {
        state.SkipWithError("the hosted module did not start or connect");
        return;
    }
    const size_t residentBefore = ResidentMegabytes(module.program.Pid());
    for (auto _ : state)
    {
        for (int cycle = 0; cycle < CYCLES; ++cycle)
        {
            const std::string position = cycle % 2 == 0 ? "2" : "3";
            if (!module.Exchange("TORV:~SEND 2,0", RECEIVES + "LOCK for hardware VLV_1 with reply OK") ||
                !module.Exchange("TORV:~SEND 2,3," + position,
                                 RECEIVES + "SWITCH for hardware VLV_1 with reply OK position " + position) ||
                !module.Exchange("TORV:~SEND 2,1", RECEIVES + "UNLOCK for hardware VLV_1 with reply OK"))
            {
                state.SkipWithError("a cycle did not complete");
                return;
            }
        }
    }
    state.counters["cycles"] = CYCLES;
    state.counters["resident_mb_before"] = static_cast<double>(residentBefore);
    state.counters["resident_mb_after"] = static_cast<double>(ResidentMegabytes(module.program.Pid()));
}

void SelectionValveSwitchRoundTrip(benchmark::State& state)
{
    ConnectedModule module("TorvilanRemoteBenchSwitch");
    if (!module.ready || !module.Exchange("TORV:~SEND 0,0", RECEIVES + "LOCK for hardware SSV with reply OK"))
    {
        state.SkipWithError("the hosted module did not start, connect or lock");
        return;
    }
    int channel = 0;
    const std::function<bool()> switchOnce = [&] {
        channel = 1 - channel;
        return module.Exchange("TORV:~SEND 0,3,0," + std::to_string(channel),
                               RECEIVES + "SWITCH for hardware SSV with reply OK");
    };
    const std::function<bool()> refusedOnce = [&] {
        return module.Exchange("TORV:~SEND 3,2", RECEIVES + "INIT for hardware VLV_2 with reply ERR_NOT_LOCKED");
    };
    TimeRoundTripsSideBySide(state, WARM_UP, {{switchOnce, "ssv_switch_"}, {refusedOnce, "bare_remote_"}},
                             "an exchange got no answer");
}
}  // namespace

BENCHMARK(ValveLockSwitchUnlockCycles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SelectionValveSwitchRoundTrip)->Iterations(ROUND_TRIPS)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
