// The universal valve host's parking: a motion command over port 9100 to the valve's position message,
// seen in the valve's trace on the console as the drive's answer with the new position. Each round gives
// the path of two positions again with its checksum, which puts the valve on the first one, then "NSNP",
// which moves it to the second one; the time of "NSNP" as the median and 99th percentile of its rounds.
#include <benchmark/benchmark.h>

#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

namespace
{
constexpr char SLAVE_TYPE[] = "P5108K";
constexpr int ROUND_TRIPS = 1000;
constexpr int WARM_UP = 50;
constexpr int WAIT_MS = 30000;
const std::string MOVED = "RotaryValve:ModeNormal receives CMD_VALVE_SWITCH, new valve position ";

struct ParkingValve : RunningSlaveHost
{
    ParkingValve() : RunningSlaveHost("ParkingMotionBench", 73, SLAVE_TYPE), program(host.Program())
    {
        if (!ready)
            return;
        input = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        for (const char* line : {"bshell 6", "ton", "set RotaryValveModeNormal stream"})
            program.Type(line);
        ready =
            input != HostController::REFUSED &&
            TraceSettingsInForce(program, "RotaryValveModeNormal") &&
            ::AskUntil(controller, program, input, "ACT:POS?", "RA 00000 ACT:POS 1", WAIT_MS) == "RA 00000 ACT:POS 1" &&
            Ask("TOSY 3") && Ask("PATH:NEW 7") && Ask("PATH:ADD 3,1,0") && Ask("PATH:ADD 4,1,0");
        if (!ready)
            return;
        const std::string sum = controller.Ask(input, "PATH:~CRC?");
        ready = sum.rfind("RA 00000 PATH:~CRC ", 0) == 0;
        checksum = sum.substr(sum.rfind(' ') + 1);
        ready = ready && ::AskUntil(controller, program, input, "ACT:POS?", "RA 00000 ACT:POS 3", WAIT_MS) ==
                             "RA 00000 ACT:POS 3";
    }

    bool Ask(const std::string& line) { return controller.Ask(input, line) == "RA 00000 " + line; }
    // The command is acknowledged and the valve traces the position afterwards.
    bool Moves(const std::string& command, const std::string& position)
    {
        const size_t from = program.ErrorOutput().size();
        return Ask(command) && program.WaitForErrorTextAfter(MOVED + position, from, WAIT_MS);
    }
    // The path again with its checksum, which puts the valve back on its first position.
    bool Restart()
    {
        const size_t from = program.ErrorOutput().size();
        return Ask("PATH:NEW 7") && Ask("PATH:ADD 3,1,0") && Ask("PATH:ADD 4,1,0") && Ask("PATH:CRC " + checksum) &&
               program.WaitForErrorTextAfter(MOVED + "3", from, WAIT_MS);
    }

    ChildProcess& program;
    HostController controller{host};
    uint16_t input = HostController::REFUSED;
    std::string checksum;
};

void ParkingMotionRoundTrip(benchmark::State& state)
{
    ParkingValve valve;
    if (!valve.ready)
    {
        state.SkipWithError("the hosted valve did not start or take its path");
        return;
    }
    for (int trip = 0; trip < WARM_UP; ++trip)
        (void)(valve.Moves("NSNP", "4") && valve.Restart());
    RoundTripSamples motions(ROUND_TRIPS);
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        if (!valve.Moves("NSNP", "4"))
        {
            state.SkipWithError("the motion command did not move the valve");
            return;
        }
        motions.Add(RoundTripSamples::Clock::now() - begin);
        state.PauseTiming();
        const bool restarted = valve.Restart();
        state.ResumeTiming();
        if (!restarted)
        {
            state.SkipWithError("the path did not put the valve back");
            return;
        }
    }
    motions.Report(state, "nsnp_");
}
}  // namespace

BENCHMARK(ParkingMotionRoundTrip)->Iterations(ROUND_TRIPS)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
