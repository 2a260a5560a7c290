// The bubble sensor's acquisition channel 8 for 60 s of real time: the sensor's own channels on the
// acquisition controller of a block, ticked every 5 ms of the wall clock as the control cycle ticks it,
// the signals collected by a process that plays the raw-data timer and the pumps' collecting process,
// which hands each back to the sensor. Counted: the samples due in the run, those the channel sent,
// those it lost for want of a free signal and those the sensor consumed, with the delivered share (the
// exact counts with --benchmark_format=json).
#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "BubbleSensor.h"
#include "FunctionProcess.h"
#include "HardwareTestSupport.h"
#include "OSUtil.h"
#include "RawDataTimeStamp.h"
#include "RunnableObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr auto CYCLE = std::chrono::milliseconds(5);
constexpr auto RUN = std::chrono::seconds(60);

// Stamps every channel signal as the raw-data timer does and collects it; counts those of the sample
// channel.
class Collector : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal);
        if (channelSignal == nullptr)
        {
            signal->free();
            return;
        }
        const bool sample = channelSignal->getChannelId() == BubbleSensor::SAMPLE_CHANNEL;
        auto stamp = std::make_shared<RawDataTimeStamp>();
        stamp->SetTicks(++stamps);
        channelSignal->SetTimeStamp(std::move(stamp));
        AcquisitionController::instance()->collectChannelSignal(channelSignal);
        if (sample)
            consumed.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> consumed{0};

private:
    int64_t stamps = 0;
};

// Runs body in a process of block and waits for its end without a bound (the run lasts a minute).
void RunInBlockToTheEnd(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("BubbleAcquisitionRunner", body, block);
    while (!process.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void SampleChannelOverAMinute(benchmark::State& state)
{
    TestCore core("BubbleAcquisitionBench", 4);
    Collector collector;
    const int32_t collectorPid = OSUtil::CreateProcess(&collector, "BubbleAcquisitionCollector", 8000, 20, core.block, 0);
    OSUtil::StartProcess(collectorPid);
    BubbleSensor sensor(0x40000000, nullptr, 400);
    uint64_t due = 0;
    const AcquisitionChannel* channel = nullptr;
    RunInBlockToTheEnd(core.block, [&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->ConfigureRawData(-1, collectorPid, Rational(5, 1000));
        sensor.defineAcquisition(*controller, collectorPid);
        controller->Start();
        channel = controller->findChannel(BubbleSensor::SAMPLE_CHANNEL);
        for (auto _ : state)
        {
            // One tick per 5 ms deadline from the start: a late tick is followed at once by those it
            // owes, as the control cycle keeps its average rate.
            const auto start = std::chrono::steady_clock::now();
            auto deadline = start;
            while (deadline - start < RUN)
            {
                std::this_thread::sleep_until(deadline);
                controller->tick();
                ++due;
                deadline += CYCLE;
            }
        }
    });
    // What is still on its way arrives within a few cycles.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (collector.consumed.load() < channel->getSentSamples() && std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint64_t consumed = collector.consumed.load();
    state.counters["due"] = static_cast<double>(due);
    state.counters["sent"] = static_cast<double>(channel->getSentSamples());
    state.counters["lost"] = static_cast<double>(channel->getLostSamples());
    state.counters["consumed"] = static_cast<double>(consumed);
    state.counters["undelivered"] = static_cast<double>(due - consumed);
    state.counters["delivered_percent"] = 100.0 * static_cast<double>(consumed) / static_cast<double>(due);
    (void)OSUtil::KillProcess(collectorPid);
    core.Run([] {
        AcquisitionController::destroyInstance();
        BubbleSensor::destroyTemperatureSensors();
    });
}
}  // namespace

BENCHMARK(SampleChannelOverAMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
