/*
 * Sends levels and pulses to the slave directly, past the request queue.
 */
#include "SlaveGpioOutputPin.h"

#include "SlaveRequestQueue.h"

namespace
{
uint8_t inverted(bool level)
{
    // The slave's commands carry the level inverted: high is sent as 0.
    return level ? 0 : 1;
}
}  // namespace

void SlaveGpioOutputPin::setHardwareLevel(bool level)
{
    link.sendDirect(SlaveRequestQueue::SET_OUTPUT, {static_cast<uint8_t>(number()), inverted(level)});
}

void SlaveGpioOutputPin::startHardwarePulse(bool level, uint32_t durationMs)
{
    // The duration goes high byte first: 1000 ms is sent as 0, 0, 3, 0xE8.
    link.sendDirect(SlaveRequestQueue::PULSE,
                    {static_cast<uint8_t>(number()), inverted(level), static_cast<uint8_t>(durationMs >> 24),
                     static_cast<uint8_t>(durationMs >> 16), static_cast<uint8_t>(durationMs >> 8),
                     static_cast<uint8_t>(durationMs)});
}
