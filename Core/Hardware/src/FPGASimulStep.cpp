// The simulation step of the simulated FPGA and the process that runs it every 4 ms.
#include "FPGASimulDriver.h"
#include "FPGASimulTimer.h"
#include "HostPostIndicator.h"
#include "InterruptController.h"

#include <atomic>

namespace
{
constexpr uint32_t STACK_SIZE = 8000;

constexpr uint32_t FAN_DRIVE[2] = {0x40000064, 0x40000066};
constexpr uint32_t FAN_READBACK[2] = {0x40000068, 0x4000006A};
constexpr uint32_t CONVERTER_START = 0x4000007A;
constexpr uint32_t PERIODIC_INTERRUPT = 0x4002002C;
constexpr uint32_t LAMP = 0x40020038;
constexpr uint32_t SEEN_STATUS = 0x40020084;
constexpr uint32_t KEPT_STATUS = 0x40020088;
constexpr uint32_t UPDATE_REQUEST = 0x4002008C;
constexpr uint32_t CHANNEL_START[4] = {0x40020090, 0x40020094, 0x4002009C, 0x40020098};
constexpr uint16_t CHANNEL_BIT[4] = {0x20, 0x10, 0x08, 0x04};
constexpr int32_t CHANNEL_BOUNDARY = 10;  // the step count before the increment at each 11th step

constexpr uint32_t SOURCE_CHANNELS = 1;
constexpr uint32_t SOURCE_CONVERTER = 2;
constexpr uint32_t SOURCE_PERIODIC = 6;
constexpr uint32_t SOURCE_GPIO = 12;
constexpr uint32_t SOURCE_SUPPLY_24V = 11;

// The remote-interface supply outputs: while the 24 V output is on, each step brings a batch of eight
// voltage and eight current samples inside the supervision's limits and raises its interrupt.
constexpr uint32_t SUPPLY_CONTROL = 0x40020040;
constexpr uint32_t SUPPLY_24V_ON = 0x4;
constexpr uint32_t SUPPLY_SAMPLES_READY = 0x10;
constexpr uint32_t SUPPLY_VOLTAGES = 0x40080000;
constexpr uint32_t SUPPLY_CURRENTS = 0x40080100;
constexpr uint32_t SUPPLY_SAMPLES = 8;
constexpr uint32_t SUPPLY_VOLTAGE = 0x600;
constexpr uint32_t SUPPLY_CURRENT = 0x100;

// The remote-interface outputs: the duration of output n's pulse is at PULSE_DURATION + 4 n.
constexpr uint32_t PULSE_DURATION = 0x40020050;
constexpr uint32_t PULSE_FINISHED = 0x40020078;
constexpr uint32_t PULSE_INTERRUPTS = 0x4002007C;
constexpr int32_t PULSE_OUTPUTS = 8;
// The remote-interface inputs' edge interrupt enables and edge flags (bit n falling, n + 8 rising).
constexpr uint32_t EDGE_INTERRUPTS = 0x40020044;
constexpr uint32_t EDGE_FLAGS = 0x40020048;

// A register of the step: a fixed address, aligned to its width, inside FPGA 1.
template <typename T> std::atomic_ref<T> registerAt(FPGARegisterMemory& memory, uint32_t address)
{
    return std::atomic_ref<T>(*reinterpret_cast<T*>(memory.locate(address, sizeof(T))));
}

int requestInterrupt(uint32_t source)
{
    return InterruptController::requestInterrupt(source, 0);
}

// Replaces a 16-bit register that reads above 0 (signed) with 0; its reading before.
int16_t takePositive(std::atomic_ref<uint16_t> reg)
{
    uint16_t value = reg.load();
    while (static_cast<int16_t>(value) > 0 && !reg.compare_exchange_weak(value, 0))
    {
    }
    return static_cast<int16_t>(value);
}
}  // namespace

FPGASimulTimer::FPGASimulTimer(FPGASimulDriver& fpga)
    : AppTInt("FPGASimulTimer", FPGASimulDriver::STEP_PERIOD_MS, STACK_SIZE, 0), fpga(fpga)
{
}

void FPGASimulTimer::tick()
{
    fpga.SimulationStep();
}

void FPGASimulDriver::SimulationStep()
{
    stepFans();
    stepConverterStart();
    stepChannels();
    stepLamp();
    stepPeriodicInterrupt();
    stepPulses();
    stepSupply24V();
}

void FPGASimulDriver::stepFans()
{
    for (int fan = 0; fan < 2; ++fan)
        (void)SetRegister(FAN_READBACK[fan], static_cast<uint16_t>(GetRegister16(FAN_DRIVE[fan]) * 100U / 65535U));
}

void FPGASimulDriver::stepConverterStart()
{
    if ((GetRegister32(CONVERTER_START) & 1) == 0)
        return;
    (void)requestInterrupt(SOURCE_CONVERTER);
    (void)AndToRegister32(CONVERTER_START, 0xFFFFFFFE);
}

void FPGASimulDriver::stepChannels()
{
    const uint16_t seen = GetRegister16(SEEN_STATUS);
    uint16_t flags = GetRegister16(KEPT_STATUS) | 3;
    for (int channel = 0; channel < 4; ++channel)
    {
        const int16_t start = takePositive(registerAt<uint16_t>(memory, CHANNEL_START[channel]));
        if (start <= 0)
            continue;
        flags &= static_cast<uint16_t>(~CHANNEL_BIT[channel]);
        (void)SetRegister(KEPT_STATUS, flags);
        (void)SetRegister(SEEN_STATUS, flags);
        countdown[channel] = start;
    }
    if (takePositive(registerAt<uint16_t>(memory, UPDATE_REQUEST)) > 0 || flags != seen)
    {
        (void)SetRegister(SEEN_STATUS, flags);
        (void)requestInterrupt(SOURCE_CHANNELS);
    }
    if (stepCount++ != CHANNEL_BOUNDARY)
        return;
    for (int channel = 0; channel < 4; ++channel)
    {
        if (countdown[channel] != 1)
            continue;
        flags |= CHANNEL_BIT[channel];
        (void)SetRegister(KEPT_STATUS, flags);
        (void)SetRegister(SEEN_STATUS, flags);
        (void)requestInterrupt(SOURCE_CHANNELS);
    }
    for (int32_t& count : countdown)
        --count;
    stepCount = 0;
}

void FPGASimulDriver::stepLamp()
{
    const uint32_t lamp = GetRegister32(LAMP);
    const int32_t bit0 = static_cast<int32_t>(lamp & 1);
    const int32_t bit1 = static_cast<int32_t>((lamp >> 1) & 1);
    if (bit0 == lastLampBit0 && bit1 == lastLampBit1)
        return;
    HostSetStatusPicture(bit0 != 0, bit1 != 0);
    lastLampBit0 = bit0;
    lastLampBit1 = bit1;
}

void FPGASimulDriver::stepPeriodicInterrupt()
{
    std::atomic_ref<uint32_t> reg = registerAt<uint32_t>(memory, PERIODIC_INTERRUPT);
    uint32_t old = reg.load();
    bool due = false;
    for (;;)
    {
        const uint32_t limit = old & 0xF;
        int32_t counter = static_cast<int32_t>(old) >> 8;
        due = counter >= static_cast<int32_t>(limit);
        counter = due ? 1 : counter + 1;
        if (reg.compare_exchange_weak(old, static_cast<uint32_t>(counter) * 256U + limit))
            break;
    }
    if (due)
        (void)requestInterrupt(SOURCE_PERIODIC);
}

// A pulse starts when its output's pulse interrupt is enabled and finishes after its duration: the
// output's finished flag is set and the GPIO interrupt raised. An enabled edge flag of an input, which
// whoever plays the edge sets, raises it too until the interrupt routine clears the flag.
void FPGASimulDriver::stepPulses()
{
    const uint32_t enabled = GetRegister32(PULSE_INTERRUPTS);
    bool finished = false;
    for (int32_t n = 0; n < PULSE_OUTPUTS; ++n)
    {
        const uint32_t bit = 1u << n;
        if ((enabled & bit) == 0)
        {
            pulseLeftMs[n] = 0;
            continue;
        }
        if ((pulsesEnabled & bit) == 0)
            pulseLeftMs[n] = static_cast<int32_t>(GetRegister32(PULSE_DURATION + 4 * static_cast<uint32_t>(n)) & 0xFFFF);
        else if (pulseLeftMs[n] <= 0)
            continue;
        pulseLeftMs[n] -= static_cast<int32_t>(STEP_PERIOD_MS);
        if (pulseLeftMs[n] > 0)
            continue;
        (void)ModifyRegister32(PULSE_FINISHED, 0, bit);
        finished = true;
    }
    pulsesEnabled = enabled;
    if (finished || (GetRegister32(EDGE_FLAGS) & GetRegister32(EDGE_INTERRUPTS)) != 0)
        (void)requestInterrupt(SOURCE_GPIO);
}

void FPGASimulDriver::stepSupply24V()
{
    if ((GetRegister32(SUPPLY_CONTROL) & SUPPLY_24V_ON) == 0)
        return;
    for (uint32_t i = 0; i < SUPPLY_SAMPLES; ++i)
    {
        (void)SetRegister32(SUPPLY_VOLTAGES + 4 * i, SUPPLY_VOLTAGE);
        (void)SetRegister32(SUPPLY_CURRENTS + 4 * i, SUPPLY_CURRENT);
    }
    (void)ModifyRegister32(SUPPLY_CONTROL, 0, SUPPLY_SAMPLES_READY);
    (void)requestInterrupt(SOURCE_SUPPLY_24V);
}
