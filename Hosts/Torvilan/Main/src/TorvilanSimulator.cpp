#include "TorvilanSimulator.h"

#include "TraceForced.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr uint8_t ADC_SELECT = 0;
constexpr uint8_t ADC_READ = 1;
constexpr uint8_t SSV_LENGTH = 3;
constexpr uint8_t SSV_PRESENT_BYTE = 2;
constexpr uint8_t PUMP_INIT = 0;
constexpr uint8_t PUMP_MOVE = 4;
constexpr uint8_t PUMP_STOP = 5;
constexpr uint8_t PUMP_ABORT = 6;
constexpr uint8_t PUMP_LENGTH = 10;
constexpr uint8_t VALVE_SWITCH_STATE = 2;
constexpr uint8_t VALVE_RESET = 3;
constexpr uint8_t VALVE_QUERY = 4;
constexpr uint8_t VALVE_GEOMETRY = 5;
constexpr uint8_t VALVE_LENGTH = 8;

int16_t signedWord(const uint8_t* bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
}

// A message of the wrong length comes from the bus: it is traced and dropped, the program goes on.
bool lengthIs(uint8_t length, uint8_t required)
{
    if (length == required)
        return true;
    TRACE_FORCE_STREAM("TorvilanSimulator: unexpected length " << static_cast<int>(length));
    return false;
}
}  // namespace

TorvilanSimulator::TorvilanSimulator()
{
    channelValues[0] = 0;
    channelValues[2] = 32000;
    channelValues[3] = 4000;
    channelValues[5] = 27500;
}

TorvilanSimulator::~TorvilanSimulator()
{
    selectedChannels.clear();
}

void TorvilanSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case GROUP_ADC:
        adcMessage(command, data, length);
        break;
    case GROUP_SSV:
        ssvMessage(command, data, length);
        break;
    case GROUP_PUMP:
        pumpMessage(command, data, length);
        break;
    case GROUP_VALVE1:
    case GROUP_VALVE2:
        valveMessage(group, command, data, length);
        break;
    default:
        break;
    }
}

void TorvilanSimulator::adcMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if (command == ADC_SELECT)
    {
        if (!lengthIs(length, 4))
            return;
        const uint32_t mask = (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                              (static_cast<uint32_t>(data[2]) << 8) | data[3];
        for (uint8_t channel = 0; channel < CHANNEL_COUNT; ++channel)
            if ((mask >> channel) & 1u)
                selectedChannels.insert(channel);
        (void)sendMessage(GROUP_ADC, ADC_SELECT, data, length);
    }
    else if (command == ADC_READ)
    {
        std::vector<uint8_t> reply;
        for (const uint8_t channel : selectedChannels)
        {
            reply.push_back(static_cast<uint8_t>(channelValues[channel] >> 8));
            reply.push_back(static_cast<uint8_t>(channelValues[channel] & 0xFF));
        }
        (void)sendMessage(GROUP_ADC, ADC_READ, reply.data(), static_cast<uint8_t>(reply.size()));
    }
}

void TorvilanSimulator::ssvMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if (!lengthIs(length, SSV_LENGTH))
        return;
    uint8_t reply[SSV_LENGTH];
    std::memcpy(reply, data, SSV_LENGTH);
    reply[SSV_PRESENT_BYTE] = 1;
    (void)sendMessage(GROUP_SSV, command, reply, SSV_LENGTH);
}

void TorvilanSimulator::pumpMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if (command > PUMP_MOVE)
    {
        // Stop and abort are completed by the reply of the move they interrupt; other commands are
        // unknown to the pump.
        if (command != PUMP_STOP && command != PUMP_ABORT)
            TRACE_FORCE_STREAM("TorvilanSimulator: unexpected pump command " << static_cast<int>(command));
        return;
    }
    if (!lengthIs(length, PUMP_LENGTH))
        return;
    uint8_t reply[PUMP_LENGTH];
    std::memcpy(reply, data, PUMP_LENGTH);
    std::memset(reply + 6, 0, 4);
    if (command == PUMP_INIT)
        waitMs(PUMP_INIT_MS);
    else if (command == PUMP_MOVE)
    {
        const int64_t strokes = signedWord(data + 2);
        const int64_t flow = signedWord(data + 4);
        // A move without flow never ends: it is answered at once.
        const int64_t ms = flow > 0 ? strokes * PUMP_MOVE_FACTOR / flow : 0;
        if (ms > 0)
            waitMs(static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX)));
    }
    (void)sendMessage(GROUP_PUMP, command, reply, PUMP_LENGTH);
}

void TorvilanSimulator::valveMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    if (command == VALVE_RESET || command == VALVE_GEOMETRY)
        return;
    if (command == VALVE_QUERY)
    {
        // The drive is there: one byte, whatever the query carried.
        const uint8_t present = 1;
        (void)sendMessage(group, VALVE_QUERY, &present, 1);
        return;
    }
    const uint8_t required = command == VALVE_SWITCH_STATE ? 2 : VALVE_LENGTH;
    if (!lengthIs(length, required))
        return;
    uint8_t reply[VALVE_LENGTH];
    std::memcpy(reply, data, required);
    if (command == VALVE_SWITCH_STATE)
        reply[1] = 1;
    else
        reply[7] = 0;
    (void)sendMessage(group, command, reply, required);
}
