// A pulse command in the block of the hardware line driver, from the start pin's pulse up to the pin's
// handling of the begin of that pulse, on the real clock: the pulse register of the simulated FPGA, its
// next 4 ms step, the line interrupt, the driver's report to the owner and the pin. p50 and p99 over 200
// pulses, in ms; the goal is within two 4 ms steps.
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "QTNDriver.h"
#include "QTNPulse.h"
#include "QTNSignals.h"
#include "ServiceSlot.h"
#include "StaticHardwareMaker.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int PULSES = 200;
// The owner's probes that bind and unbind the driver; others start a pulse.
constexpr int32_t BIND = -1;
constexpr int32_t UNBIND = -2;

void RemotePulseToBegin(benchmark::State& state)
{
    // The FPGA's 4 ms step runs in a core with open interrupts.
    std::unique_ptr<CoreConfiguration> configuration;
    ControllerBlock core("QTNPulseBenchCore", [&](InitSignal&) {
        configuration = std::make_unique<CoreConfiguration>("QTNPulseBenchCore");
        configuration->SetType(2);
        configuration->SetInterruptsOpen(true);
    });
    core.runPhases(EventController::PHASE_PREPARE);
    StaticHardwareMaker* maker = ServiceSlot<StaticHardwareMaker>::Get();
    std::unique_ptr<StaticHardwarePart> interrupts = maker->createInterruptController();
    interrupts->start();
    std::unique_ptr<StaticHardwarePart> fpga = maker->createSimulatedFpga();
    core.run([&] { fpga->start(); });

    // The owner of the lines plays the line process: a probe starts a pulse, the line word goes to the pin.
    std::unique_ptr<QTNPulse> pin;
    std::atomic<int> pulsesEnded{0};
    std::atomic<bool> bound{false};
    Clock::time_point pulled;
    std::vector<double> delays;
    RecordingProcess owner;
    owner.onSignal = [&](SigBase* signal) {
        if (auto* probe = signalCast<ProbeSig>(signal))
        {
            if (probe->value == BIND)
            {
                QTNDriver::createForBlock();
                bound = true;
            }
            else if (probe->value == UNBIND)
            {
                QTNDriver::destroyForBlock();
                bound = false;
            }
            else
            {
                pulled = Clock::now();
                (void)pin->pullHardware(1, QTNPulse::SOURCE_INSTRUCTION);
            }
        }
        else if (auto* word = signalCast<QTNInterruptSignal>(signal))
        {
            const int32_t level = (word->getWord() & QTNDriver::START_LINE) != 0 ? 1 : 0;
            if (level == 0 && pin->isPulled() && !pin->isInPulse())
            {
                pin->onHardware(new QTNHardwareSignal(QTNDriver::START_LINE, 0));
                delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pulled).count());
            }
            else if (level == 1 && pin->isInPulse())
            {
                pin->onHardware(new QTNHardwareSignal(QTNDriver::START_LINE, 1));
                ++pulsesEnded;
            }
        }
        signal->free();
    };
    ScopedProcess ownerScope(owner, "QTNPulseBenchOwner", core.id());
    core.run([&] {
        QTNDriver::setHardwareNext(true);
        pin = std::make_unique<QTNPulse>("QTNStart", 3);
        pin->configure(QTNDriver::PULSE_START, 2, 0, nullptr);
    });
    // The owner binds the block's driver to itself: the program's first, the hardware one.
    OSUtil::Send(new ProbeSig(BIND), ownerScope.pid);
    if (!WaitUntil([&] { return bound.load(); }))
        state.SkipWithError("no driver");

    for (auto _ : state)
    {
        delays.clear();
        for (int pulse = 0; pulse < PULSES; ++pulse)
        {
            const int ended = pulsesEnded;
            OSUtil::Send(new ProbeSig(pulse), ownerScope.pid);
            if (!WaitUntil([&] { return pulsesEnded > ended; }))
                state.SkipWithError("a pulse did not end");
        }
    }
    std::sort(delays.begin(), delays.end());
    if (!delays.empty())
    {
        state.counters["p50_ms"] = delays[delays.size() / 2];
        state.counters["p99_ms"] = delays[delays.size() * 99 / 100];
        state.counters["pulses"] = static_cast<double>(delays.size());
    }
    OSUtil::Send(new ProbeSig(UNBIND), ownerScope.pid);
    (void)WaitUntil([&] { return !bound.load(); });
    core.run([&] {
        pin.reset();
        fpga.reset();
        configuration.reset();
    });
}
BENCHMARK(RemotePulseToBegin)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
