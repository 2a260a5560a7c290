// The calibration device on the robot's core with a bed of seven domains:
// - its translation as another device of the robot asks for it: a RobotCalibrationAct_TranslatePosition
//   from a process of the core to the device and back (target: under 200 us);
// - the list "ROBOTCALIB_RM_POS_PHYS" as the list unit asks for it: a list job from a process of the core
//   to the device's host and back with the answer lines, the part of the list's way that grows with the
//   bed (the target of the whole way over port 9100 is under 10 ms);
// - the same list over port 9100 of the headless program once its robot is ready and its bed has seven
//   domains, from the sending of the LIST instruction to the last message of the listing (target: under
//   10 ms), and the bed manager's "BED_LOCATIONS2" over the same way (target: under 10 ms).

#include "CalibJob.h"
#include "CalibTrnsl.h"
#include "DeviceRobotCalibration.h"
#include "ListSignal.h"
#include "OSUtilReceive.h"
#include "RobotCalibrationAct_ProcessCalibJob.h"
#include "RobotCalibrationAct_TranslatePosition.h"
#include "RobotCalibrationEngine.h"
#include "RobotReadyHost.h"
#include "StoreCell.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{
// Configures the seven domains of the bed, each with three marks over its range.
void ConfigureBed(StoreCell& cell)
{
    const int32_t domains[][2] = {{0, 1}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    for (const auto& keys : domains)
    {
        const double x0 = -150.0 + 75.0 * keys[0];
        const double y0 = 100.0 + 120.0 * (keys[1] - 1);
        CMRC points("Physical");
        int32_t pid = 1;
        for (const Vector3& at : {Vector3(x0 + 5, y0 + 5, -28.6), Vector3(x0 + 65, y0 + 5, -28.6), Vector3(x0 + 35, y0 + 100, -28.6)})
            points.addPoint(CMR(pid++, at, 1.5, 100));
        CRESR range;
        range.extend(Vector3(x0, y0, 0));
        range.extend(Vector3(x0 + 70, y0 + 110, 0));
        auto job = std::make_unique<CalibJob>(CalibCmd(0, 1, 0, 2, keys[0], keys[1], 0, 0), keys[0] == 0 ? 1 : 2,
                                              "B" + std::to_string(keys[0]) + std::to_string(keys[1]), points, range,
                                              ChangeId::fresh());
        cell.Run([&] {
            auto* action = new RobotCalibrationAct_ProcessCalibJob(std::move(job), RobotCalibrationAction::DRC_DEVICE_DATA_MANAGER);
            action->execute();
            if (SigBase* back = OSUtil::Receive(nullptr, 10000))
                back->free();
        });
    }
}

void RemoveBed(StoreCell& cell)
{
    cell.InHost([] {
        for (int32_t key : RobotCalibrationEngine::instance().childKeys())
            RobotCalibrationEngine::instance().removeChild(key);
    });
}

void TranslatePositionRoundTrip(benchmark::State& state)
{
    StoreCell cell({DeviceRobotCalibration::getInstance()});
    ConfigureBed(cell);
    for (auto _ : state)
    {
        double seconds = 0.0;
        // The requester runs in a process of the core: only its round trip is timed.
        cell.Run([&] {
            auto* action = new RobotCalibrationAct_TranslatePosition(CalibTrnsl(CSL_DOMAIN, Vector3(80.0, 250.0, -28.6)));
            const auto start = std::chrono::steady_clock::now();
            action->execute();
            SigBase* back = OSUtil::Receive(nullptr, 10000);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (back != nullptr)
                back->free();
        });
        state.SetIterationTime(seconds);
    }
    RemoveBed(cell);
}
BENCHMARK(TranslatePositionRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PhysicalPositionsList(benchmark::State& state)
{
    StoreCell cell({DeviceRobotCalibration::getInstance()});
    ConfigureBed(cell);
    const int32_t host = DeviceRobotCalibration::getInstance()->getHostPid();
    uint32_t lines = 0;
    for (auto _ : state)
    {
        double seconds = 0.0;
        cell.Run([&] {
            auto* list = new ListSignal();
            list->addJob(host, "ROBOTCALIB_RM_POS_PHYS", "");
            (void)list->nextJob();
            const auto start = std::chrono::steady_clock::now();
            list->Send(host);
            SigBase* back = OSUtil::Receive(nullptr, 10000);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (auto* answer = signalCast<ListSignal>(back))
                lines = answer->lineCount();
            if (back != nullptr)
                back->free();
        });
        state.SetIterationTime(seconds);
    }
    // The keyword line and one line per mark.
    state.counters["lines"] = lines;
    RemoveBed(cell);
}
BENCHMARK(PhysicalPositionsList)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A list over port 9100 of the headless program whose bed has seven calibration domains: the built-in
// racks', the simulated racks' of drawers 2 and 3 and three racks configured by hand; from the sending
// of the LIST instruction to the last message of the listing.
void ListOverPort9100(benchmark::State& state, const char* keyword)
{
    const TestFolder root("CalibrationDeviceBench");
    RobotReadyHost robot(root);
    if (!robot.Ready())
    {
        state.SkipWithError("the program did not start with its robot ready");
        return;
    }
    HostController& controller = robot.controller;
    const uint16_t input = robot.Input();
    Listings& listings = robot.listings;
    for (const char* rack : {"~BED:CONFIG:RACK 1,'P5120-60025','B1',''", "~BED:CONFIG:RACK 2,'P5120-60025','B2',''",
                             "~BED:CONFIG:RACK 4,'P5120-60025','B4',''"})
        if (controller.Ask(input, rack).rfind("RA 00000 ", 0) != 0)
        {
            state.SkipWithError("a rack was not configured");
            return;
        }
    const auto domains = [&] {
        const std::string text = listings.List("ROBOTCALIBPARAMS");
        size_t count = 0;
        for (size_t at = text.find("Domain_"); at != std::string::npos; at = text.find("Domain_", at + 1))
            ++count;
        return count;
    };
    if (!WaitUntil([&] { return domains() == 7; }))
    {
        state.SkipWithError("the bed does not have seven domains");
        return;
    }
    for (auto _ : state)
        // The last message of a listing is marked "LIX".
        if (listings.List(keyword).find("LIX") == std::string::npos)
        {
            state.SkipWithError("the listing did not end");
            break;
        }
}
BENCHMARK_CAPTURE(ListOverPort9100, ROBOTCALIB_RM_POS_PHYS, "ROBOTCALIB_RM_POS_PHYS")
    ->Iterations(50)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListOverPort9100, BED_LOCATIONS2, "BED_LOCATIONS2")->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
