/*
 * Stands in for the devices on the bus: it takes command messages, keeps a small thermal, fan and
 * valve state, and answers in the devices' byte formats. handleMessage routes each message by
 * group to a handler, which changes the state or answers at once. tick, called TICKS_PER_SECOND
 * times a second, moves the zone temperatures, sends the sensor and fan streams once a second
 * after they were started, and finishes valve moves. Peltier commands set a zone's rate, which
 * tick turns into the temperatures that sendSensors reports.
 */
#include "FennoSimulator.h"

#include "TraceForced.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double FULL_VOLTAGE = 23.0;
constexpr double FULL_CURRENT = 9.0;
// The rates are degrees per minute at full duty; moveZone divides them by 60 and by the ticks in a
// second.
constexpr double HEATING_RATE = 12.0;
constexpr double COOLING_RATE = -8.0;
constexpr double DRIFT_RATE = 1.0;
constexpr double VOLTAGE_GAIN = 0.207;
// At full current the channel would see 9 * 0.881 = 7.929 volts, above ADC_VOLTS, so the current
// reading saturates from about 63 percent duty.
constexpr double CURRENT_GAIN = 0.881;
constexpr double ADC_VOLTS = 5.0;
constexpr double FULL_SCALE = 65535.0;
constexpr int32_t VALVE_MOVE_TICKS = 10;
constexpr int32_t VALVE_QUICK_TICKS = 5;
constexpr uint32_t LEFT_COUNTERS[] = {1001, 2001};
constexpr uint32_t RIGHT_COUNTERS[] = {1002, 2002};

void putBig16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void putBig32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A scaled converter reading, truncated; a value beyond 16 bits saturates as the converter does.
uint16_t reading(double value)
{
    // Only the upper end is limited, so the caller must pass a value that is not negative.
    return static_cast<uint16_t>(std::min(std::trunc(value), FULL_SCALE));
}

// A message of a handled command with the wrong length comes from the bus: traced and dropped.
bool lengthIs(uint8_t length, uint8_t required, const char* text)
{
    if (length == required)
        return true;
    TRACE_FORCE_STREAM(text << " (length " << static_cast<int>(length) << ")");
    return false;
}
}  // namespace

FennoSimulator::FennoSimulator()
{
    // The handlers write only channels 3 to 6, so these three keep their values.
    adc[1] = 4000;
    adc[2] = 35390;
    adc[7] = 32112;
}

FennoSimulator::~FennoSimulator() = default;

void FennoSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case GROUP_ADC:
        adcMessage(command, data, length);
        break;
    case GROUP_FANS:
        fanMessage(command, data, length);
        break;
    case GROUP_SENSORS:
        sensorMessage(command);
        break;
    case GROUP_LEFT_PELTIER:
        peltierMessage(0, group, command, data, length);
        break;
    case GROUP_RIGHT_PELTIER:
        peltierMessage(1, group, command, data, length);
        break;
    case GROUP_VALVE:
        valveMessage(command, data, length);
        break;
    default:
        break;
    }
}

void FennoSimulator::adcMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    // Command 0 selects channels and is echoed as its own answer; command 1 returns two bytes for
    // each selected channel. Selections add up over several messages, since nothing removes a
    // channel.
    if (command == 0)
    {
        uint32_t mask = 0;
        // The first byte holds channels 31 to 24, so a short mask fills from the top: the single
        // byte 0x01 selects channel 24. Bytes after the fourth are ignored.
        for (uint8_t i = 0; i < std::min<uint8_t>(length, 4); ++i)
            mask |= static_cast<uint32_t>(data[i]) << (24 - 8 * i);
        for (uint8_t channel = 0; channel < 32; ++channel)
            if ((mask >> channel & 1u) != 0)
                channels.insert(channel);
        (void)sendMessage(GROUP_ADC, 0, data, length);
    }
    else if (command == 1)
    {
        std::vector<uint8_t> answer;
        // The table holds 16 channels; the others read 0.
        for (const uint8_t channel : channels)
            putBig16(answer, channel < adc.size() ? adc[channel] : 0);
        (void)sendMessage(GROUP_ADC, 1, answer.data(), static_cast<uint8_t>(answer.size()));
    }
}

void FennoSimulator::fanMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    // The stream starts whatever the length, and no handler stops it again.
    if (command == 0)
        fanStreaming = true;
    else if (command == 1 && lengthIs(length, 3, "FennoSimulator, invalid fan data"))
    {
        // The controller has three fans; a higher index names none.
        if (data[0] < fans.size())
            fans[data[0]] = static_cast<uint16_t>(data[1] << 8 | data[2]);
    }
}

void FennoSimulator::sensorMessage(uint8_t command)
{
    if (command == 0)
        sensorStreaming = true;
    else if (command == 2 || command == 4)
    {
        // FennoTemp reads its calibration blocks with these two command numbers; both sides get
        // the same zeros. Other commands, its stores included, get no answer and change nothing.
        const uint8_t zeros[10] = {};
        (void)sendMessage(GROUP_SENSORS, command, zeros, sizeof zeros);
    }
}

void FennoSimulator::peltierMessage(int zoneIndex, uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    constexpr const char* INVALID = "FennoSimulator, invalid peltier data";
    Zone& zone = zones[zoneIndex];
    if (command == 0 && lengthIs(length, 3, INVALID))
    {
        // A pwm of 32768 gives half duty: 11.5 volts, a voltage reading of 31201, a current
        // reading of 51963, and a rate of about 6 degrees per minute heating or -4 cooling.
        const uint16_t pwm = static_cast<uint16_t>(data[0] << 8 | data[1]);
        const bool heating = data[2] != 0;
        // References into the table, so the next ADC answer shows the new values: channels 3 and 4
        // are the zones' voltages, 5 and 6 their currents.
        uint16_t& voltageChannel = adc[3 + zoneIndex];
        uint16_t& currentChannel = adc[5 + zoneIndex];
        if (pwm > 0)
        {
            zone.on = true;
            const double volts = pwm / FULL_SCALE * FULL_VOLTAGE;
            voltageChannel = reading(volts * FULL_SCALE * VOLTAGE_GAIN / ADC_VOLTS);
            const double duty = volts / FULL_VOLTAGE;
            currentChannel = reading(duty * FULL_CURRENT * FULL_SCALE * CURRENT_GAIN / ADC_VOLTS);
            zone.rate = duty * (heating ? HEATING_RATE : COOLING_RATE);
        }
        else
        {
            zone.on = false;
            voltageChannel = 0;
            currentChannel = 0;
            // An unpowered zone drifts towards AMBIENT from whichever side it is on, until
            // moveZone sets the rate to 0.
            zone.rate = zone.temperature > AMBIENT ? -DRIFT_RATE : DRIFT_RATE;
        }
    }
    else if (command == 3 && lengthIs(length, 0, INVALID))
    {
        const uint32_t* counters = zoneIndex == 0 ? LEFT_COUNTERS : RIGHT_COUNTERS;
        std::vector<uint8_t> answer;
        putBig32(answer, counters[0]);
        putBig32(answer, counters[1]);
        (void)sendMessage(group, 3, answer.data(), static_cast<uint8_t>(answer.size()));
    }
    else if (command == 4)
        (void)lengthIs(length, 8, INVALID);
}

void FennoSimulator::valveMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if ((command == 0 || command == 1) && lengthIs(length, 8, "FennoSimulator, invalid valve data"))
    {
        // A new command during a move replaces the position and restarts the countdown, so only
        // the last one is answered. The other six bytes are not used.
        valvePosition = static_cast<uint16_t>(data[0] << 8 | data[1]);
        valveCountdown = command == 0 ? VALVE_MOVE_TICKS : VALVE_QUICK_TICKS;
    }
}

void FennoSimulator::moveZone(Zone& zone) const
{
    // A rate of 12 gives 0.2 degrees a second, spread evenly over the ticks.
    const double step = zone.rate / 60.0 / TICKS_PER_SECOND;
    if (zone.on)
        zone.temperature = std::clamp(zone.temperature + step, LOWEST, HIGHEST);
    else if (zone.rate != 0)
    {
        zone.temperature += step;
        // Having crossed AMBIENT, the drift stops; the zone stays up to one step beyond it instead
        // of swinging around it.
        if ((zone.rate > 0 && zone.temperature > AMBIENT) || (zone.rate < 0 && zone.temperature < AMBIENT))
            zone.rate = 0;
    }
}

uint32_t FennoSimulator::nextNoise()
{
    // A linear congruential generator; the unsigned product wraps by definition, and the same
    // start gives the same noise. The low bits of such a generator repeat quickly, so the result
    // is taken from the upper half, 0 to 32767.
    noiseState = noiseState * 1103515245u + 12345u;
    return (noiseState >> 16) & 0x7FFF;
}

void FennoSimulator::sendSensors()
{
    // In the sensor order that FennoTemp decodes. The upper and lower sensors lie half a degree
    // either side of the zone, so their mean is its temperature.
    const double values[] = {zones[0].temperature + 0.5, zones[1].temperature + 0.5, zones[0].temperature - 0.5,
                             zones[1].temperature - 0.5, AMBIENT, AMBIENT};
    std::vector<uint8_t> answer;
    for (const double value : values)
    {
        const double noise = nextNoise() / 32767.0 * 0.02 - 0.01;
        // Ten-thousandths of a degree. The step through int32_t keeps negative temperatures in
        // two's complement; converting a negative double straight to unsigned is undefined.
        putBig32(answer, static_cast<uint32_t>(static_cast<int32_t>(std::trunc((value + noise) * 10000))));
    }
    (void)sendMessage(GROUP_SENSORS, 1, answer.data(), static_cast<uint8_t>(answer.size()));
}

void FennoSimulator::sendFans()
{
    // Full scale gives 120 for the first two fans and 160 for the third, which still fit a byte.
    const uint8_t speeds[] = {static_cast<uint8_t>(std::trunc(fans[0] * 100 / FULL_SCALE * 1.2)),
                              static_cast<uint8_t>(std::trunc(fans[1] * 100 / FULL_SCALE * 1.2)),
                              static_cast<uint8_t>(std::trunc(fans[2] * 100 / FULL_SCALE * 1.6))};
    (void)sendMessage(GROUP_FANS, 2, speeds, sizeof speeds);
}

void FennoSimulator::tick()
{
    ++tickCounter;
    for (Zone& zone : zones)
        moveZone(zone);
    if (tickCounter == TICKS_PER_SECOND)
    {
        if (sensorStreaming)
            sendSensors();
        if (fanStreaming)
            sendFans();
    }
    // The first test keeps a finished countdown at 0, so the answer goes out once for each move.
    if (valveCountdown != 0 && --valveCountdown == 0)
    {
        // The answer's command tells whether the position is non-zero, not which command started
        // the move; the bytes after the position stay 0.
        uint8_t answer[8] = {static_cast<uint8_t>(valvePosition >> 8), static_cast<uint8_t>(valvePosition)};
        (void)sendMessage(GROUP_VALVE, valvePosition != 0 ? 1 : 0, answer, sizeof answer);
    }
    if (tickCounter == TICKS_PER_SECOND)
        tickCounter = 0;
}
