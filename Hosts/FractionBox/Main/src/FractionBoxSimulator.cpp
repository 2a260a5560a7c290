#include "FractionBoxSimulator.h"

#include "SimulatedSlaveADC.h"
#include "TraceForced.h"

namespace
{
constexpr uint8_t READY_POLL = 0;
constexpr uint8_t VALVE_COLLECT = 0;
constexpr uint8_t VALVE_PURGE = 1;
constexpr uint8_t VALVE_TIMED = 2;
constexpr uint8_t VALVE_TIMED_ABORTED = 3;
constexpr uint8_t VALVE_LENGTH = 4;
constexpr uint8_t STREAM_ON = 0;
constexpr uint8_t STREAM_OFF = 1;
constexpr uint8_t SAMPLE = 2;
constexpr uint64_t TICKS_PER_SECOND = 10;

const std::array<uint16_t, SimulatedSlaveADC::READING_COUNT> READINGS = {0, 0, 35390, 4000};
}  // namespace

FractionBoxSimulator::FractionBoxSimulator() : adc(std::make_unique<SimulatedSlaveADC>(READINGS)) {}

FractionBoxSimulator::~FractionBoxSimulator() = default;

void FractionBoxSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case SimulatedSlaveADC::GROUP:
        adc->handleMessage(*this, command, data, length);
        break;
    case GROUP_READY:
        readyMessage(command, length);
        break;
    case GROUP_VALVE:
        valveMessage(command, data, length);
        break;
    case GROUP_DELAY_SENSOR:
        delaySensorMessage(command, length);
        break;
    default:
        break;
    }
}

void FractionBoxSimulator::readyMessage(uint8_t command, uint8_t length)
{
    if (length != 0)
    {
        TRACE_FORCE_STREAM("FractionBoxSimulator, invalid leak sensor data!");
        return;
    }
    if (command != READY_POLL)
        return;
    const uint8_t ready = 1;
    (void)sendMessage(GROUP_READY, READY_POLL, &ready, 1);
}

void FractionBoxSimulator::valveMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if (length != VALVE_LENGTH)
    {
        TRACE_FORCE_STREAM("FractionBoxSimulator, invalid valve data!");
        return;
    }
    if (command == VALVE_COLLECT || command == VALVE_PURGE)
    {
        // A move of the valve cuts a running flush short.
        if (countdown != 0)
        {
            countdown = 0;
            (void)sendMessage(GROUP_VALVE, VALVE_TIMED_ABORTED, nullptr, 0);
        }
        (void)sendMessage(GROUP_VALVE, command, data, length);
    }
    else if (command == VALVE_TIMED)
    {
        // 0 seconds stops a running flush without an answer.
        const uint32_t seconds = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
        countdown = seconds * TICKS_PER_SECOND;
    }
}

void FractionBoxSimulator::delaySensorMessage(uint8_t command, uint8_t length)
{
    if (length != 0)
    {
        TRACE_FORCE_STREAM("FractionBoxSimulator, invalid delay sensor data!");
        return;
    }
    if (command == STREAM_ON)
        streaming = true;
    else if (command == STREAM_OFF)
        streaming = false;
}

uint32_t FractionBoxSimulator::nextNoise()
{
    noiseState = noiseState * 1103515245u + 12345u;
    return (noiseState >> 16) & 0x7FFF;
}

void FractionBoxSimulator::tick()
{
    for (uint8_t sample = 0; streaming && sample < SAMPLES_PER_TICK; ++sample)
    {
        const uint32_t value = SAMPLE_BASE + nextNoise() % SAMPLE_SPREAD;
        const uint8_t bytes[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        (void)sendMessage(GROUP_DELAY_SENSOR, SAMPLE, bytes, sizeof bytes);
    }
    if (countdown != 0 && --countdown == 0)
        (void)sendMessage(GROUP_VALVE, VALVE_TIMED, nullptr, 0);
}
