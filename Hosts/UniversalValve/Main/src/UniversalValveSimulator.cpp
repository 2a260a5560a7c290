#include "UniversalValveSimulator.h"

#include "SimulatedSlaveADC.h"
#include "TraceForced.h"


namespace
{
// The converter's fixed readings of its channels 2 and 3; the others read 0.
const std::array<uint16_t, SimulatedSlaveADC::READING_COUNT> ADC_READINGS = {0, 0, 35390, 4000};
constexpr uint8_t READY_QUERY = 0;

// A message of the wrong length comes from the bus: it is traced and dropped, the program goes on.
bool lengthIs(uint8_t length, uint8_t required)
{
    if (length == required)
        return true;
    TRACE_FORCE_STREAM("unexpected length " << static_cast<int>(length));
    return false;
}
}  // namespace

UniversalValveSimulator::UniversalValveSimulator() : adc(std::make_unique<SimulatedSlaveADC>(ADC_READINGS)) {}

UniversalValveSimulator::~UniversalValveSimulator() = default;

void UniversalValveSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case SimulatedSlaveADC::GROUP:
        adc->handleMessage(*this, command, data, length);
        break;
    case GROUP_VALVE:
        valve.handleMessage(*this, GROUP_VALVE, command, data, length);
        break;
    case GROUP_READY:
        readyMessage(command, length);
        break;
    default:
        break;
    }
}

void UniversalValveSimulator::readyMessage(uint8_t command, uint8_t length)
{
    if (!lengthIs(length, 0) || command != READY_QUERY)
        return;
    const uint8_t ready = 1;
    (void)sendMessage(GROUP_READY, READY_QUERY, &ready, 1);
}
