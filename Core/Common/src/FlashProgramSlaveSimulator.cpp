/*
 * Command 0 erases and command 1 writes: each calls the wait function first, so the confirmation
 * follows the simulated duration. Higher commands are traced without a reply.
 */
#include "FlashProgramSlaveSimulator.h"

#include "TraceForced.h"

#include <utility>

FlashProgramSlaveSimulator::FlashProgramSlaveSimulator(CanSlaveSimulator::WaitFunction wait)
    : wait(std::move(wait))
{
}

void FlashProgramSlaveSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t*, uint8_t)
{
    if (group != GROUP)
        return;
    if (command > 1)
    {
        TRACE_FORCE_STREAM("unexpected command");
        return;
    }
    wait(command == 0 ? ERASE_MS : WRITE_MS);
    const uint8_t done = 0;
    (void)sendMessage(GROUP, command, &done, 1);
}
