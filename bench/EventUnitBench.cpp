// The way of an event to a controller, measured from outside on the running PelkoHost: the time from an
// instruction that moves a state machine ("BAT 1", "BAT 0") to the state event's line on the controller's
// event unit, read by a loopback TCP client that grants a frame for each line; the 50th and 99th
// percentiles of many such trips. The instruction's own way in is part of each figure, so the event's
// way out takes less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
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

// The program on the address byte, a controller of it with an event unit and an input unit of its first
// module core (the input unit with the buffers given), and start-up done; the units' sockets are 0 when
// something of this did not come.
struct StartedProgram
{
    StartedProgram(const char* name, unsigned address, const char (&inputBuffers)[7])
        : root(name), host(root, address), controller(host),
          events(controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY)),
          unit(controller.Open(RunningHost::FIRST_CORE_TYPE, "IN", inputBuffers))
    {
        if (!host.Ready() || events == HostController::REFUSED || unit == HostController::REFUSED)
        {
            events = unit = 0;
            return;
        }
        controller.Send(TavokGrant(events) + TavokGrant(events));
        controller.SendUnit(unit, "~TRIG 4");
        // Start-up done: the unit has had EC 10, the current states and the four kept words of the
        // not-ready conditions.
        if (!LinesOn(controller, events, unit, {"EC 00010", "EV 1018", "EV 1018", "EV 1018", "EV 1018"}))
            events = unit = 0;
    }
    bool Started() const { return events != 0; }

    TestFolder root;
    RunningHost host;
    HostController controller;
    uint16_t events;
    uint16_t unit;
};

void StateEventToTheEventUnit(benchmark::State& state)
{
    StartedProgram program("EventUnitBench", 177, HostController::BOTH_WAYS);
    if (!program.Started())
    {
        state.SkipWithError("the program or its units did not start");
        return;
    }
    std::vector<double> trips;
    bool on = false;
    for (auto _ : state)
    {
        on = !on;
        // Timed from the instruction's write: the wait for the module's grant of the input unit before it
        // is not part of the event's way.
        program.controller.SendUnit(program.unit, on ? "BAT 1" : "BAT 0");
        const auto begin = Clock::now();
        const auto line = LinesOn(program.controller, program.events, program.unit, {on ? "ES 00136" : "ES 00137"});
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

constexpr int INPUT_UNITS = 10;
constexpr int LINES = 20000;
constexpr uint8_t EVENT_CREDIT = 255;
constexpr uint8_t GRANT_BATCH = 32;
constexpr int FIRST_NUMBER = 12300;

// The triggers a flow-control unit grants on socket.
int GrantsIn(const std::string& flow, uint16_t socket)
{
    int grants = 0;
    for (size_t at = 4; at + 3 <= flow.size(); at += 3)
        if ((static_cast<uint8_t>(flow[at]) << 8 | static_cast<uint8_t>(flow[at + 1])) == socket)
            grants += static_cast<uint8_t>(flow[at + 2]);
    return grants;
}

// The number and parameter of an event line "EV nnnnn, <t>, <p>".
std::pair<int, long> NumberAndParameterOf(const std::string& unit)
{
    const size_t comma = unit.rfind(", ");
    if (unit.size() < 12 || comma == std::string::npos)
        return {-1, -1};
    return {std::stoi(unit.substr(7, 5)), std::stol(unit.substr(comma + 2))};
}

// An input unit of the program's first module core: its socket, the unit the module takes still, and
// the count of instructions sent on it.
struct Input
{
    uint16_t socket;
    int credit;
    long sent;
};

// Many event lines on one connection: instructions on ten input units (a unit takes one at a time, a
// controller opens ten), each a line of as many "~EV" commands as the argument says, every one making a
// 'V' event numbered by its unit, whose parameter counts the unit's events; the event unit granted its
// whole window at the start and a frame for each line read, in batches. With one command an instruction
// each line costs an instruction's round trip; with sixteen the events come from the module as fast as it
// makes them, and the 160 in flight at most stay inside the window.
// Lines per second; every line must come, each unit's in order.
void EventLinesOnOneConnection(benchmark::State& state)
{
    const auto commands = static_cast<int>(state.range(0));
    StartedProgram program("EventUnitLinesBench", 178, HostController::BOTH_WAYS);
    HostController& controller = program.controller;
    // The module takes one unit on a socket before its first grant.
    std::vector<Input> inputs{{program.unit, 1, 0}};
    while (program.Started() && inputs.size() < INPUT_UNITS)
        inputs.push_back({controller.Open(RunningHost::FIRST_CORE_TYPE, "IN"), 1, 0});
    if (!program.Started() ||
        std::any_of(inputs.begin(), inputs.end(), [](const Input& each) { return each.socket == HostController::REFUSED; }))
    {
        state.SkipWithError("the program or its units did not start");
        return;
    }
    controller.Send(TavokGrant(program.events, EVENT_CREDIT));
    std::vector<long> next(INPUT_UNITS, 0);
    int64_t lines = 0;
    for (auto _ : state)
    {
        long sent = 0;
        uint8_t eventGrants = 0;
        for (long read = 0; read < LINES;)
        {
            std::string bytes;
            for (size_t index = 0; index < inputs.size() && sent < LINES; ++index)
            {
                Input& input = inputs[index];
                if (input.credit == 0)
                    continue;
                --input.credit;
                std::string line;
                for (int command = 0; command < commands; ++command)
                    line += (command > 0 ? ";~EV \"V\"," : "~EV \"V\",") +
                            std::to_string(FIRST_NUMBER + static_cast<int>(index)) + "," + std::to_string(input.sent++);
                bytes += TavokGrant(input.socket) + TavokUnit(input.socket, line);
                sent += commands;
            }
            // The event unit's frames are granted back in batches, with the instructions or on their own.
            if (!bytes.empty() || eventGrants >= GRANT_BATCH)
            {
                controller.Send((eventGrants > 0 ? TavokGrant(program.events, eventGrants) : std::string()) + bytes);
                eventGrants = 0;
            }
            const std::string unit = controller.Unit();
            if (unit.empty())
            {
                state.SkipWithError("the lines stopped");
                return;
            }
            if (SocketOf(unit) == 0xFFFF)
            {
                for (Input& input : inputs)
                    input.credit += GrantsIn(unit, input.socket);
                continue;
            }
            if (SocketOf(unit) != program.events)
                continue;
            ++eventGrants;
            const auto [number, parameter] = NumberAndParameterOf(unit);
            const int index = number - FIRST_NUMBER;
            if (index < 0 || index >= INPUT_UNITS || parameter != next[static_cast<size_t>(index)]++)
            {
                state.SkipWithError(("a line lost or out of order: " + unit.substr(4)).c_str());
                return;
            }
            ++read;
            ++lines;
        }
    }
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(EventLinesOnOneConnection)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
