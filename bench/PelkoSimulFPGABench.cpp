// The robot module's simulated motion hardware: one tick of PelkoSimulFPGA with the three axes moving in
// position control, the combined ramp idle and the sampler's three steppers found and stepping (µs per
// tick, allocations per tick), beside the board-level step of the simulated FPGA alone; the idle step of
// "FPGASimulTimer" as the idle program runs it (the board step, the axes standing, the steppers found and
// standing, the axis pass's interrupt ticking an acquisition controller with the robot's channels and
// sampling a trace-signal probe with the robot's ten TP signals, none assigned; µs per step, the sent
// signals collected between steps as a 4 ms period lets them be); and, on the time
// seam, the control cycle on which a brushless-DC axis device's move of N counts at a fixed speed
// register ends on Y, against the FPGA tick of the pass that the simulation's arithmetic gives (ceil(N /
// step) passes, four passes in every five 4 ms ticks, five ticks per 20 ms control cycle).
#include "AcquisitionChannel.h"
#include "AcquisitionChannelClient.h"
#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "AllocationCounter.h"
#include "BLDCMotorDrive.h"
#include "BLDCMotorOpSeqDev.h"
#include "FPGASimulDriver.h"
#include "FunctionProcess.h"
#include "HardwareTestSupport.h"
#include "InterruptController.h"
#include "OLStepperEncDrive.h"
#include "OLStepperEncMoveControl.h"
#include "OSUtil.h"
#include "OSUtilReceive.h"
#include "PelkoSimulFPGA.h"
#include "RunnableObject.h"
#include "TraceSignalProbe.h"
#include "TransientMonitorConfig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
using S = PelkoSimulFPGA;

// The program's simulated FPGA, initialised; outside a core nothing steps it but the benchmark.
FPGASimulDriver& Fpga()
{
    static FPGASimulDriver fpga;
    static const bool initialised = (fpga.DriverInit(), true);
    (void)initialised;
    return fpga;
}

InterruptController& Interrupts()
{
    static InterruptController controller;
    static const bool started = (controller.init(), true);
    (void)started;
    return controller;
}

void BoardStep(benchmark::State& state)
{
    (void)Interrupts();
    FPGASimulDriver& fpga = Fpga();
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        fpga.SimulationStep();
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations/step"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BoardStep)->Unit(benchmark::kMicrosecond);

// A stepper of the sampler on its register block: 32-bit registers four bytes apart.
std::unique_ptr<OLStepperEncDrive> Stepper(const char* name, uint32_t base)
{
    return std::make_unique<OLStepperEncDrive>(name, base, 0x00, true, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C,
                                               0x20, 0x24, 0x28, 0x2C, true, 0x34, 0x30, 0, 0x38,
                                               new OLStepperEncMoveControl(false, 0, 0), 10, 100000, Rational(2),
                                               false, 1.0, 0, 0, CyclicInt(INT32_MIN, INT32_MAX));
}

void RobotTick(benchmark::State& state)
{
    (void)Interrupts();
    FPGASimulDriver& fpga = Fpga();
    PelkoSimulFPGA::resetClassStateForTest();
    PelkoSimulFPGA simulation;
    simulation.tick();  // the initial image
    auto valve = Stepper(S::INJECTION_VALVE_MOTOR, 0x40020800);
    auto precision = Stepper(S::PRECISION_PUMP, 0x40020900);
    auto highFlow = Stepper(S::HIGH_FLOW_PUMP, 0x40020B00);
    OLStepperEncDrive* const steppers[] = {valve.get(), precision.get(), highFlow.get()};
    // 4 steps a tick towards a target they never reach.
    for (OLStepperEncDrive* drive : steppers)
    {
        drive->writeMaxSpeed(1000);
        drive->setTargetPos(1 << 30);
        drive->modifyControl(0, OLStepperMotorDrive::CTRL_RUN);
    }
    const struct
    {
        uint32_t motor;
        uint32_t controller;
        S::Limits limits;
    } axes[] = {{S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, S::thetaLimits()},
                {S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, S::yLimits()},
                {S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, S::zLimits()}};
    for (const auto& axis : axes)
    {
        (void)fpga.SetRegister32(axis.motor + S::SPEED, 256);
        (void)fpga.SetRegister32(axis.controller + S::CONTROLLER_STATE, S::POSITION_CONTROL);
    }
    simulation.tick();  // finds the steppers
    int32_t round = 0;
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        // Every 1024 ticks each axis turns round towards its other limit, so that it always moves (the
        // check is timed with the tick).
        if ((++round & 1023) == 1)
            for (const auto& axis : axes)
                (void)fpga.SetRegister32(axis.motor + S::TARGET,
                                         static_cast<uint32_t>((round & 1024) != 0 ? axis.limits.lower : axis.limits.upper));
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        simulation.tick();
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations/tick"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(RobotTick)->Unit(benchmark::kMicrosecond);

// Hands each channel signal back to the acquisition controller of its block and frees whatever else
// comes, as the robot's process and the raw-data timer do. It looks at its queue between short sleeps
// instead of waiting on it, as those processes take their signals at their own ticks: a send of the
// step wakes nobody, in the program as here.
struct ChannelSink
{
    void run()
    {
        while (!stop.load())
        {
            SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT);
            if (signal == nullptr)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                continue;
            }
            if (auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal))
            {
                AcquisitionController::instance()->collectChannelSignal(channelSignal);
                collected.fetch_add(1, std::memory_order_release);
            }
            else
                signal->free();
        }
    }
    std::atomic<bool> stop{false};
    // The channel signals handed back.
    std::atomic<uint64_t> collected{0};
};

// A channel client that pushes count values and reads them back.
class Values : public AcquisitionChannelClient
{
public:
    explicit Values(uint32_t count) : count(count) {}
    void fill(AcquisitionChannelSignal* signal) override
    {
        const int32_t values[8] = {};
        signal->push(values, count);
    }
    void consume(AcquisitionChannelSignal* signal) override
    {
        int32_t values[8];
        signal->next(values, count);
        benchmark::DoNotOptimize(values);
    }

private:
    uint32_t count;
};

// What the robot's interrupt samples at each axis pass.
std::atomic<AcquisitionController*> passAcquisition{nullptr};
std::atomic<TraceSignalProbe*> passProbe{nullptr};

int AxisPassInterrupt()
{
    if (AcquisitionController* acquisition = passAcquisition.load())
        acquisition->tick(-1);
    if (TraceSignalProbe* probe = passProbe.load())
        probe->sample();
    return 1;
}

uint64_t SentSamples(const AcquisitionController& controller, std::initializer_list<int32_t> channels)
{
    uint64_t sent = 0;
    for (int32_t channel : channels)
        sent += controller.findChannel(channel)->getSentSamples();
    return sent;
}

// The signals the loop lets be on their way to the sink, fewer than any channel's pool of 50.
constexpr uint64_t SIGNALS_UNDER_WAY = 32;

void IdleStep(benchmark::State& state)
{
    (void)Interrupts();
    FPGASimulDriver& fpga = Fpga();
    TestCore core("IdleStepBench", 4);
    ChannelSink sink;
    FunctionProcess sinkProcess("IdleStepBenchSink", [&] { sink.run(); }, core.block);
    const int32_t sinkPid = sinkProcess.Pid();
    FunctionProcess runner(
        "IdleStepBenchRunner",
        [&] {
            PelkoSimulFPGA::resetClassStateForTest();
            PelkoSimulFPGA simulation;
            simulation.tick();  // the initial image: every axis standing on its target
            for (uint32_t controller : {S::THETA_CONTROLLER_BLOCK, S::Y_CONTROLLER_BLOCK, S::Z_CONTROLLER_BLOCK})
                (void)fpga.SetRegister32(controller + S::CONTROLLER_STATE, S::POSITION_CONTROL);
            auto valve = Stepper(S::INJECTION_VALVE_MOTOR, 0x40020800);
            auto precision = Stepper(S::PRECISION_PUMP, 0x40020900);
            auto highFlow = Stepper(S::HIGH_FLOW_PUMP, 0x40020B00);
            // The robot's channels on its 5 ms base: the axes (three devices and the combined ramp) every
            // fourth tick, the delay sensor every fifth, its fast value every tick.
            AcquisitionController* acquisition = AcquisitionController::instance();
            acquisition->ConfigureRawData(-1, sinkPid, Rational(5, 1000));
            Values axis(6), ramp(1), sensor(1);
            for (Values* client : {&axis, &axis, &axis, &ramp})
                acquisition->attachToChannel(1, client);
            acquisition->attachToChannel(2, &sensor);
            acquisition->attachToChannel(3, &sensor);
            acquisition->defineChannel(1, 4, 0, sinkPid, 0, 25, 50, true, 0);
            acquisition->defineChannel(2, 5, 0, sinkPid, 0, 1, 50, true, 0);
            acquisition->defineChannel(3, 1, 0, sinkPid, 0, 1, 50, true, 0);
            acquisition->Start();
            TraceSignalProbe* probe = TraceSignalProbe::instance();
            probe->configure(sinkPid, sinkPid, Rational(5), 0, 0, 5000, 1);
            probe->defineSignals(5, 5);
            probe->defineSignals(5, 200);
            passAcquisition.store(acquisition);
            passProbe.store(probe);
            (void)InterruptController::installHandler(1, &AxisPassInterrupt, S::AXIS_PASS_INTERRUPT);
            uint64_t allocationsInLoop = 0;
            for (auto _ : state)
            {
                const uint64_t before = allocations.load(std::memory_order_relaxed);
                const auto start = std::chrono::steady_clock::now();
                fpga.SimulationStep();
                simulation.tick();
                const auto end = std::chrono::steady_clock::now();
                allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                // The sink takes the signals back meanwhile; before a pool could run dry, the loop waits
                // until every signal is back, so that no firing is lost for want of one (as in the
                // program's 4 ms).
                const uint64_t sent = SentSamples(*acquisition, {1, 2, 3});
                if (sent - sink.collected.load(std::memory_order_acquire) >= SIGNALS_UNDER_WAY)
                    while (sink.collected.load(std::memory_order_acquire) < sent)
                        std::this_thread::yield();
            }
            (void)InterruptController::removeHandler(1, S::AXIS_PASS_INTERRUPT);
            // Every signal back in its pool before the controller goes.
            const uint64_t sent = SentSamples(*acquisition, {1, 2, 3});
            while (sink.collected.load(std::memory_order_acquire) < sent)
                std::this_thread::yield();
            passAcquisition.store(nullptr);
            passProbe.store(nullptr);
            state.counters["allocations/step"] = static_cast<double>(allocationsInLoop) /
                                                 static_cast<double>(std::max<int64_t>(state.iterations(), 1));
            TraceSignalProbe::destroyInstance();
        },
        core.block);
    while (!runner.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sink.stop.store(true);
    while (!sinkProcess.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    core.Run([] { AcquisitionController::destroyInstance(); });
}
BENCHMARK(IdleStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr double CONTROL_PERIOD_MS = 20.0;
constexpr int TICKS_PER_CYCLE = 5;

// The FPGA tick (1 = the first after the move started, the divider standing at 4 as after the first
// tick of a run) on which pass number pass runs.
int TickOfPass(int pass)
{
    uint32_t divider = 4;
    int passes = 0;
    for (int tick = 1;; ++tick)
    {
        divider += 4;
        if (divider > 5)
        {
            divider -= 5;
            if (++passes == pass)
                return tick;
        }
    }
}

// Y moved by N counts from the middle of its travel at 10 counts/ms (speed register 128: 40 counts a pass).
void MoveEndCycleOnTheSeam(benchmark::State& state)
{
    (void)Interrupts();
    FPGASimulDriver& fpga = Fpga();
    const auto distance = static_cast<int32_t>(state.range(0));
    constexpr double SPEED_COUNTS_PER_MS = 10.0;
    const int passes = (distance + S::stepSize(128) - 1) / S::stepSize(128);
    const int expectedCycle = (TickOfPass(passes) + TICKS_PER_CYCLE - 1) / TICKS_PER_CYCLE;
    int cycles = 0;
    for (auto _ : state)
    {
        PelkoSimulFPGA::resetClassStateForTest();
        PelkoSimulFPGA simulation;
        simulation.tick();  // the initial image: Y at -264765
        BLDCMotorOpSeqDev device(2, 2, "YAXIS", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, 0, CONTROL_PERIOD_MS);
        AcquisitionChannel channel{1};
        AcquisitionChannelSignal signal(&channel, 8);
        const int32_t start = static_cast<int32_t>(fpga.GetRegister32(S::Y_MOTOR_BLOCK + S::ACTUAL));
        TransientMonitorConfig config;
        config.DropZoneSize_cnts = 150;
        device.getDrive().moveTo(start + distance, SPEED_COUNTS_PER_MS, 1250, config);
        for (cycles = 1; cycles <= 100000; ++cycles)
        {
            for (int tick = 0; tick < TICKS_PER_CYCLE; ++tick)
                simulation.tick();
            device.fill(&signal);
            device.consume(&signal);
            signal.free();
            if ((device.getDrive().getTransientMonitorState() & BLDCMotorDrive::TransientMonitorState::TERMINATED) != 0)
                break;
        }
        if (static_cast<int32_t>(fpga.GetRegister32(S::Y_MOTOR_BLOCK + S::ACTUAL)) != start + distance)
            state.SkipWithError("the move did not end at its target");
    }
    state.counters["end_cycle"] = cycles;
    state.counters["expected_cycle"] = expectedCycle;
    if (std::abs(cycles - expectedCycle) > 1)
        state.SkipWithError("the move did not end within one control cycle of its last pass");
    TraceSignalProbe::destroyInstance();
}
BENCHMARK(MoveEndCycleOnTheSeam)->Arg(1000)->Arg(4000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
