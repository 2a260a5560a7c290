// A buffer listing as a controller sees it: "DIAG:LIST" sent on an IN unit over port 9100 of the headless
// program, its answer, and the pages of the listing on the controller's DI unit. The event controller's
// trigger buffer "EVCTR" is filled with 200 triggers first; "*" lists every buffer of the module core.
// Each as the median and 99th percentile, in microseconds from the sending of the instruction, of the
// answer, the first page and the last page.
#include <benchmark/benchmark.h>

#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
constexpr int TRIGGERS = 200;
constexpr int LISTINGS = 50;

using Clock = RoundTripSamples::Clock;

uint16_t SocketOf(const std::string& unit)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3]));
}

void DiagList(benchmark::State& state, const std::string& names)
{
    const TestFolder root("DiagListingBench");
    RunningHost host(root, 9);
    if (!host.Ready())
    {
        state.SkipWithError("the program did not start");
        return;
    }
    HostController controller(host);
    const uint16_t input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t diag = controller.Open(RunningHost::FIRST_CORE_TYPE, "DI", HostController::OUT_ONLY);
    if (input == HostController::REFUSED || diag == HostController::REFUSED)
    {
        state.SkipWithError("no IN or DI unit");
        return;
    }
    for (int trigger = 0; trigger < TRIGGERS; ++trigger)
        if (controller.Ask(input, "~TRIG " + std::to_string(100000 + trigger)).rfind("RA ", 0) != 0)
        {
            state.SkipWithError("a trigger was refused");
            return;
        }
    const std::string line = "DIAG:LIST \"" + names + "\"";
    RoundTripSamples answers(LISTINGS);
    RoundTripSamples firstPages(LISTINGS);
    RoundTripSamples lastPages(LISTINGS);
    size_t pages = 0;
    size_t bytes = 0;
    for (auto _ : state)
    {
        const auto begin = Clock::now();
        controller.SendUnit(input, line);
        bool answered = false;
        bool first = true;
        bool last = false;
        pages = 0;
        bytes = 0;
        while (!answered || !last)
        {
            const std::string unit = controller.Answer();
            if (unit.empty())
                break;
            if (SocketOf(unit) == input)
            {
                answered = true;
                answers.Add(Clock::now() - begin);
                // The pages beyond the unit's output buffers come as the controller gives them back.
                controller.Send(TavokGrant(diag, 255));
            }
            else if (SocketOf(unit) == diag)
            {
                ++pages;
                bytes += unit.size() - 4;
                if (first)
                    firstPages.Add(Clock::now() - begin);
                first = false;
                last = unit.compare(4, 3, "DIX") == 0;
                if (last)
                    lastPages.Add(Clock::now() - begin);
            }
        }
        if (!answered || !last)
        {
            state.SkipWithError("the listing did not end");
            break;
        }
    }
    answers.Report(state, "answer_");
    firstPages.Report(state, "first_page_");
    lastPages.Report(state, "last_page_");
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["bytes"] = static_cast<double>(bytes);
}
}  // namespace

BENCHMARK_CAPTURE(DiagList, EVCTR, std::string("EVCTR"))
    ->Iterations(LISTINGS)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DiagList, ALL, std::string("*"))->Iterations(LISTINGS)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
