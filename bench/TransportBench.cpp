// The robot's transport in the headless program, on its simulated motion hardware, driven by a controller
// over port 9100:
// - "~HW:TRANS:INIT" to its end: from the command until the module is ready again after the robot state
//   "RobotInitRunning" that the initialisation holds (the referencing of Y and theta against their
//   blocks, the range checks and the basic home);
// - a polar move of 100 mm along Y ("~HW:TRANS:PPOS", at the home's theta), from the command until
//   the last job's position ("~HW:TRANS:CPOS?") has changed, that is until the move's job has ended
//   (the arm then stands at the target, which "~HW:TRANS:PPOS?" shows).
// Each reports its mean time (counter "s") beside the bound that later runs compare against (counter
// "bound_s": the time measured when the benchmark was made, plus 20 %), and "within_bound" (1 or 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr unsigned HOST_ADDRESS = 149;
// The times measured when these benchmarks were made (9.6 s and 0.593 s on a machine of 15 cores, under
// a load of 5), plus 20 %.
constexpr double INIT_BOUND_S = 1.2 * 9.6;
constexpr double POLAR_MOVE_BOUND_S = 1.2 * 0.593;
// The polar move: along Y between the home's Y and 100 mm in front of it, at the home's theta.
constexpr double HOME_Y_MM = 91.0;
constexpr double POLAR_MOVE_MM = 100.0;
constexpr double HOME_THETA_DEG = 270.0;

// The program with its robot initialised after the start, and a controller's input unit on its first
// module core. The start-up is left unended: its end would start another initialisation.
class ReadyRobot
{
public:
    explicit ReadyRobot(benchmark::State& state) : root("TransportBench"), host(root, HOST_ADDRESS)
    {
        if (!host.Ready())
        {
            state.SkipWithError("the program did not start");
            return;
        }
        controller = std::make_unique<HostController>(host);
        unit = controller->Open(RunningHost::FIRST_CORE_TYPE, "IN");
        if (unit == HostController::REFUSED || !MakeTheRobotReady(*controller, unit))
            state.SkipWithError("the robot did not become ready");
    }
    std::string Ask(const std::string& line) { return controller->Ask(unit, line); }
    bool Until(const std::string& wanted) { return AskReadyUntil(*controller, unit, wanted); }

private:
    TestFolder root;
    RunningHost host;
    std::unique_ptr<HostController> controller;
    uint16_t unit = HostController::REFUSED;
};

void ReportAgainstBound(benchmark::State& state, double seconds, double bound)
{
    const double mean = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["s"] = mean;
    state.counters["bound_s"] = bound;
    state.counters["within_bound"] = mean <= bound ? 1 : 0;
}

void TransportInit(benchmark::State& state)
{
    ReadyRobot robot(state);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto begin = Clock::now();
        if (robot.Ask("~HW:TRANS:INIT") != "RA 00000 ~HW:TRANS:INIT" || !robot.Until("RobotInitRunning") ||
            !robot.Until("ready"))
        {
            state.SkipWithError("the initialisation did not run to its end");
            break;
        }
        const std::chrono::duration<double> elapsed = Clock::now() - begin;
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
    }
    ReportAgainstBound(state, seconds, INIT_BOUND_S);
}
BENCHMARK(TransportInit)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// "~HW:TRANS:PPOS <y>,<theta>" and the answer of "~HW:TRANS:PPOS?" once the arm stands there.
std::string PolarPosition(const char* command, double y, double theta)
{
    std::ostringstream line;
    line << command << " " << y << "," << theta;
    return line.str();
}

// "~HW:TRANS:PPOS?" shows the arm at y (whole millimetres) at the home's theta.
bool StandsAt(ReadyRobot& robot, double y)
{
    const std::string position = robot.Ask("~HW:TRANS:PPOS?");
    return position.find("~HW:TRANS:PPOS " + std::to_string(static_cast<int>(y)) + ".0,") != std::string::npos;
}

// Moves the arm to y at the home's theta and waits until the answer to "~HW:TRANS:CPOS?" (the last job's
// tool and position) is ended (empty: until the arm stands at y, then one second for the job's end):
// the time from the command to then, or a negative time when the move is refused or does not end.
double PolarMove(ReadyRobot& robot, double y, const std::string& ended)
{
    const auto begin = Clock::now();
    if (robot.Ask(PolarPosition("~HW:TRANS:PPOS", y, HOME_THETA_DEG)).rfind("RA 00000", 0) != 0)
        return -1;
    const auto deadline = begin + std::chrono::seconds(30);
    if (ended.empty())
    {
        while (!StandsAt(robot, y) && Clock::now() < deadline)
        {
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    else
    {
        while (robot.Ask("~HW:TRANS:CPOS?") != ended && Clock::now() < deadline)
        {
        }
    }
    const std::chrono::duration<double> elapsed = Clock::now() - begin;
    return StandsAt(robot, y) ? elapsed.count() : -1;
}

void PolarMove100mm(benchmark::State& state)
{
    ReadyRobot robot(state);
    // Once there and back first (the first move of the needle's virtual Z axis after the start homes it),
    // to learn what the last job's position reads at either end: each move is two jobs, the virtual Z
    // axis's and then the path move, and only the latter's end shows the target there.
    const double ends[] = {HOME_Y_MM + POLAR_MOVE_MM, HOME_Y_MM};
    std::string endedAt[2];
    for (int end = 0; end < 2; ++end)
    {
        if (PolarMove(robot, ends[end], "") < 0)
            state.SkipWithError("the arm did not reach an end of the move");
        endedAt[end] = robot.Ask("~HW:TRANS:CPOS?");
    }
    double total = 0;
    int end = 0;
    for (auto _ : state)
    {
        const double seconds = PolarMove(robot, ends[end], endedAt[end]);
        if (seconds < 0)
        {
            state.SkipWithError(("the move to " + std::to_string(ends[end]) + " mm did not end").c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        end = 1 - end;
    }
    ReportAgainstBound(state, total, POLAR_MOVE_BOUND_S);
}
BENCHMARK(PolarMove100mm)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
