/*
 * Answers command 0 with the fan byte of the request and the fixed speed, high byte first: 30 goes
 * out as 0, 30. Faulty requests are traced and get no reply.
 */
#include "FanSlaveSimulator.h"

#include "TraceForced.h"

void FanSlaveSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    if (group != GROUP)
        return;
    if (command != 0)
    {
        TRACE_FORCE_STREAM("unexpected command");
        return;
    }
    if (length < 1)
    {
        TRACE_FORCE_STREAM("FanSlaveSimulator: speed query without a fan");
        return;
    }
    const uint8_t reply[] = {data[0], static_cast<uint8_t>(SPEED >> 8), static_cast<uint8_t>(SPEED & 0xFF)};
    (void)sendMessage(GROUP, 0, reply, sizeof reply);
}
