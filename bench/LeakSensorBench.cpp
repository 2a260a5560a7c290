// One 100 ms poll of a leak sensor process with eight leak sensors A1 (µs per poll): the extension's
// status poll and each sensor's evaluation, with the detection on every tenth poll, at plausible
// readings (25 degrees, 40 mA) that keep every sensor OK.
#include "LeakExtension.h"
#include "LeakSensorA1.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void LeakPollEightSensors(benchmark::State& state)
{
    std::vector<std::unique_ptr<LeakSensorA1>> sensors;
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        sensors.push_back(std::make_unique<LeakSensorA1>([] { return 25.0; }, [] { return 0.040; }, true));
        sensors.back()->setIndex(slot);
        sensors.back()->setSwitchFunction([](bool) {});
        sensors.back()->switchSensor(true);
    }
    // Past the warm-up, so that the detections run the leak check.
    for (int call = 0; call < 610; ++call)
        for (auto& sensor : sensors)
            (void)sensor->evaluate();
    for (auto _ : state)
    {
        LeakExtension::pollStatus();
        for (auto& sensor : sensors)
        {
            const bool leak = sensor->evaluate();
            if (leak != sensor->getLastLeak())
                sensor->setLastLeak(leak);
        }
    }
    benchmark::DoNotOptimize(sensors.front()->getState());
}
BENCHMARK(LeakPollEightSensors)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
