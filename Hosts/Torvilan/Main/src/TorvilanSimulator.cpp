#include "TorvilanSimulator.h"

#include "SimulatedSlaveADC.h"
#include "TraceForced.h"

#include <algorithm>
#include <cstring>

namespace
{
// The converter's fixed readings of its channels 2, 3 and 5; the others read 0.
const std::array<uint16_t, SimulatedSlaveADC::READING_COUNT> ADC_READINGS = {0, 0, 32000, 4000, 0, 27500};
constexpr uint8_t SSV_LENGTH = 3;
constexpr uint8_t SSV_PRESENT_BYTE = 2;
constexpr uint8_t PUMP_INIT = 0;
constexpr uint8_t PUMP_MOVE = 4;
constexpr uint8_t PUMP_STOP = 5;
constexpr uint8_t PUMP_ABORT = 6;
constexpr uint8_t PUMP_LENGTH = 10;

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

TorvilanSimulator::TorvilanSimulator() : adc(std::make_unique<SimulatedSlaveADC>(ADC_READINGS)) {}

TorvilanSimulator::~TorvilanSimulator() = default;

void TorvilanSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case SimulatedSlaveADC::GROUP:
        adc->handleMessage(*this, command, data, length);
        break;
    case GROUP_SSV:
        ssvMessage(command, data, length);
        break;
    case GROUP_PUMP:
        pumpMessage(command, data, length);
        break;
    case GROUP_VALVE1:
    case GROUP_VALVE2:
        valves.handleMessage(*this, group, command, data, length);
        break;
    default:
        break;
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
