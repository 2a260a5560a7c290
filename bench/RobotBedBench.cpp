// The robot bed's drawers:
// - a simulated drawer pushed in over port 9100 of the headless program, to its rack's unit offered to the
//   fraction collector. The drawer is seen in at the fourth agreeing reading of the 100 ms poll and
//   reported 15 polls later; the rest, from the drawer's job in the bed configuration manager to the
//   unit's "add" sent to the collector once the calibration's answers meet the location's levels, is the
//   bed's own time (target: under 50 ms beside the delays). Both times are taken where the manager's
//   trace writes the job's start and the update it sends, read from the program's error output;
// - the bed control's poll in a running bed, its drawers 2 and 3 in with their simulated racks: the CPU
//   time of the thread that hosts the device over a window of wall time (target: under 0.1 % of a core).

#include "DeInitSignal.h"
#include "DeviceBedControl.h"
#include "EventController.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "RobotReadyHost.h"
#include "RunningHost.h"
#include "StoreCell.h"
#include "TagCore.h"
#include "TestFolder.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

void DrawerPushedInToTheCollector(benchmark::State& state)
{
    const TestFolder root("RobotBedBench");
    RobotReadyHost robot(root);
    if (!robot.Ready())
    {
        state.SkipWithError("the program did not start with its robot ready");
        return;
    }
    HostController& controller = robot.controller;
    const uint16_t input = robot.Input();
    ChildProcess& program = robot.host.Program();
    // The robot's core traces the manager's jobs and the updates it sends the collector.
    for (const char* line :
         {"bshell 4", "ton", "set DeviceBedConfigMgr stream level 1", "set DeviceBedConfigMgr level 1"})
        program.Type(line);
    if (controller.Ask(input, "~BED:SIM 1") != "RA 00000 ~BED:SIM 1")
    {
        state.SkipWithError("the simulation was refused");
        return;
    }
    const std::string job = "DeviceBedConfigMgr::doAction: JOB_CONFIG_PHYSDRAWER";
    const std::string unit = " add,unit,T=1,R=1,U=1,";
    double bed = 0.0;
    double whole = 0.0;
    int32_t serial = 0;
    for (auto _ : state)
    {
        // A rack of its own each time: a new payload, not one from the shadow store.
        const std::string tag = "~BED:SIM:CONTAINER:TAG 1,1,'P5120-60025','BENCH" + std::to_string(++serial) + "',''";
        if (controller.Ask(input, tag).rfind("RA 00000 ", 0) != 0)
        {
            state.SkipWithError("the tag was refused");
            break;
        }
        const size_t from = program.ErrorOutput().size();
        const Clock::time_point pushed = Clock::now();
        if (controller.Ask(input, "~BED:SIM:DRAWER 1,1,1,0") != "RA 00000 ~BED:SIM:DRAWER 1,1,1,0" ||
            !program.WaitForErrorTextAfter(job, from, 10000))
        {
            state.SkipWithError("the drawer was not reported");
            break;
        }
        const Clock::time_point reported = Clock::now();
        const size_t jobAt = program.ErrorOutput().find(job, from);
        if (!program.WaitForErrorTextAfter(unit, jobAt, 10000))
        {
            state.SkipWithError("the collector was not offered the rack's unit");
            break;
        }
        const Clock::time_point offered = Clock::now();
        bed += Milliseconds(offered - reported);
        whole += Milliseconds(offered - pushed);
        state.SetIterationTime(std::chrono::duration<double>(offered - reported).count());
        // The drawer goes out again, its rack with it.
        state.PauseTiming();
        const bool out = controller.Ask(input, "~BED:SIM:DRAWER 1,0,1,0") == "RA 00000 ~BED:SIM:DRAWER 1,0,1,0" &&
                         AskUntil(controller, program, input, "BED:CONFIG? 1,1", "RA 00000 BED:CONFIG 1,1,\"1,1,0,")
                                 .rfind("RA 00000 BED:CONFIG 1,1,\"1,1,0,", 0) == 0;
        state.ResumeTiming();
        if (!out)
        {
            state.SkipWithError("the drawer did not go out");
            break;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["push_to_offer_ms"] = runs > 0 ? whole / runs : 0.0;
    state.counters["report_to_offer_ms"] = runs > 0 ? bed / runs : 0.0;
}
BENCHMARK(DrawerPushedInToTheCollector)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The CPU time of the calling thread.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BedControlPoll(benchmark::State& state)
{
    // The timer service that clocks the processes' timers in real time.
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    TimeBaseInterrupt beat;
    TimeBaseInterrupt::setTargetPid(server.getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    // The rack tags register with the program's one tag handler, here in a block of its own.
    const int32_t tagBlock = OSUtil::CreateBlock("BedControlTags", 0, "", true);
    {
        TagCore tags(tagBlock, true);
        DeviceBedControl& bed = *DeviceBedControl::instance();
        StoreCell cell({&bed}, true);
        // The robot's core sends the bed's events to the robot's groups.
        EventController::registerGroupSender(cell.block, 6);
        // The later phases of the bed control on its host: phase 6 starts its poll and its two simulated
        // drawers.
        OpSeqDeviceGeneric& device = bed;
        cell.InHost([&] {
            device.initPhase3(cell.init);
            device.initPhase4(cell.init);
            device.initPhase5(cell.init);
            device.initPhase6(cell.init);
        });
        const auto window = std::chrono::milliseconds(state.range(0));
        for (auto _ : state)
        {
            double cpu = 0.0;
            cell.InHost([&] { cpu = -ThreadCpuSeconds(); });
            const Clock::time_point start = Clock::now();
            std::this_thread::sleep_for(window);
            cell.InHost([&] { cpu += ThreadCpuSeconds(); });
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(wall);
            state.counters["core_percent"] = 100.0 * cpu / wall;
        }
        // The poll ran: the simulated drawers were seen in at their fourth reading.
        bool polled = false;
        cell.InHost([&] { polled = bed.isDrawerPresent(1) && bed.isDrawerPresent(2); });
        if (!polled)
            state.SkipWithError("the poll did not see the simulated drawers");
        cell.InHost([&] {
            auto* deinit = new DeInitSignal(cell.block, 5);
            device.deinitPhase5(deinit);
            device.deinitPhase6(deinit);
            deinit->free();
        });
    }
    OSUtil::KillBlock(tagBlock);
    (void)OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE);
}
BENCHMARK(BedControlPoll)->Arg(5000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
