// The way of an event to a controller, measured from outside on the running PelkoHost: the time from an
// instruction that moves a state machine ("BAT 1", "BAT 0") to the state event's line on the controller's
// event unit, read by a loopback TCP client that grants a frame for each line; the 50th and 99th
// percentiles of many such trips. The instruction's own way in is part of each figure, so the event's
// way out takes less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
// The socket of a unit.
uint16_t SocketOf(const std::string& unit)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3]));
}

using Clock = std::chrono::steady_clock;

// Reads the units that come, granting the event unit on socket events a frame for each of its lines,
// until it has sent lines that begin with each of wanted in turn and the unit on socket answers has
// answered: the time the last wanted line came, nothing when nothing more comes. Reading on until the
// answer keeps the next instruction's wait for its grant from taking (and so not granting) a line.
std::optional<Clock::time_point> LinesOn(HostController& controller, uint16_t events, uint16_t answers,
                                         const std::vector<std::string>& wanted)
{
    std::optional<Clock::time_point> last;
    size_t found = 0;
    bool answered = false;
    for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
    {
        if (SocketOf(unit) == answers)
            answered = true;
        else if (SocketOf(unit) == events)
        {
            controller.Send(TavokGrant(events));
            if (found < wanted.size() && unit.compare(4, wanted[found].size(), wanted[found]) == 0 &&
                ++found == wanted.size())
                last = Clock::now();
        }
        if (answered && last)
            return last;
    }
    return std::nullopt;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void StateEventToTheEventUnit(benchmark::State& state)
{
    TestFolder root("EventUnitBench");
    RunningHost host(root, 177);
    HostController controller(host);
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    if (!host.Ready() || events == 0 || unit == 0)
    {
        state.SkipWithError("the program or its units did not start");
        return;
    }
    controller.Send(TavokGrant(events) + TavokGrant(events));
    controller.SendUnit(unit, "~TRIG 4");
    // Start-up done: the unit has had EC 10, the current states and the four kept words of the not-ready
    // conditions.
    if (!LinesOn(controller, events, unit, {"EC 00010", "EV 1018", "EV 1018", "EV 1018", "EV 1018"}))
    {
        state.SkipWithError("no end of start-up");
        return;
    }
    std::vector<double> trips;
    bool on = false;
    for (auto _ : state)
    {
        on = !on;
        // Timed from the instruction's write: the wait for the module's grant of the input unit before it
        // is not part of the event's way.
        controller.SendUnit(unit, on ? "BAT 1" : "BAT 0");
        const auto begin = Clock::now();
        const auto line = LinesOn(controller, events, unit, {on ? "ES 00136" : "ES 00137"});
        if (!line)
        {
            state.SkipWithError("no state event");
            return;
        }
        trips.push_back(std::chrono::duration<double, std::milli>(*line - begin).count());
    }
    state.counters["p50_ms"] = Percentile(trips, 0.5);
    state.counters["p99_ms"] = Percentile(trips, 0.99);
}
BENCHMARK(StateEventToTheEventUnit)->Unit(benchmark::kMicrosecond)->Iterations(2000);
}  // namespace

BENCHMARK_MAIN();
