#include "SimulatedSlaveADC.h"

#include "CanSlaveSimulatorBase.h"
#include "TraceForced.h"

#include <vector>

namespace
{
constexpr uint8_t SELECT = 0;
constexpr uint8_t READ = 1;
constexpr uint8_t SELECT_LENGTH = 4;
constexpr uint8_t CHANNEL_COUNT = 32;
}  // namespace

SimulatedSlaveADC::SimulatedSlaveADC(const std::array<uint16_t, READING_COUNT>& readings) : readings(readings) {}

SimulatedSlaveADC::~SimulatedSlaveADC() = default;

void SimulatedSlaveADC::handleMessage(const CanSlaveSimulatorBase& slave, uint8_t command, const uint8_t* data,
                                      uint8_t length)
{
    if (command == SELECT)
    {
        // A selection of the wrong length comes from the bus: traced and dropped.
        if (length != SELECT_LENGTH)
        {
            TRACE_FORCE_STREAM("SimulatedSlaveADC: unexpected length " << static_cast<int>(length));
            return;
        }
        const uint32_t mask = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
        for (uint8_t channel = 0; channel < CHANNEL_COUNT; ++channel)
            if ((mask >> channel) & 1u)
                selected.insert(channel);
        (void)slave.sendMessage(GROUP, SELECT, data, length);
    }
    else if (command == READ)
    {
        std::vector<uint8_t> reply;
        for (const uint8_t channel : selected)
        {
            const uint16_t value = channel < READING_COUNT ? readings[channel] : 0;
            reply.push_back(static_cast<uint8_t>(value >> 8));
            reply.push_back(static_cast<uint8_t>(value & 0xFF));
        }
        (void)slave.sendMessage(GROUP, READ, reply.data(), static_cast<uint8_t>(reply.size()));
    }
}
