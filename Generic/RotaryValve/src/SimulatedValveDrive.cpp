/*
 * Plays the drive's part in a simulation by answering messages with their own bytes, patched to
 * report success. It keeps no valve position, so a reply depends only on the message and the
 * chosen query answer.
 */
#include "SimulatedValveDrive.h"

#include "CanSlaveSimulatorBase.h"
#include "TraceForced.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr uint8_t SWITCH_STATE = 2;
constexpr uint8_t RESET = 3;
constexpr uint8_t QUERY = 4;
constexpr uint8_t GEOMETRY = 5;
constexpr uint8_t SWITCH_STATE_LENGTH = 2;
constexpr uint8_t MESSAGE_LENGTH = 8;
}  // namespace

SimulatedValveDrive::SimulatedValveDrive(QueryAnswer queryAnswer, std::string tracePrefix)
    : queryAnswer(queryAnswer), tracePrefix(std::move(tracePrefix))
{
}

void SimulatedValveDrive::handleMessage(const CanSlaveSimulatorBase& slave, uint8_t group, uint8_t command,
                                        const uint8_t* data, uint8_t length) const
{
    // These two get no reply.
    if (command == RESET || command == GEOMETRY)
        return;
    if (command == QUERY)
    {
        // Without ONE_BYTE the query's data is echoed, so an empty query gets an empty reply,
        // which RotaryValve::queryDrive takes as no drive.
        std::vector<uint8_t> reply = queryAnswer == QueryAnswer::ONE_BYTE ? std::vector<uint8_t>{1}
                                                                          : std::vector<uint8_t>(data, data + length);
        if (!reply.empty())
            reply[0] = 1;
        (void)slave.sendMessage(group, QUERY, reply.data(), static_cast<uint8_t>(reply.size()));
        return;
    }
    // Every remaining command except SWITCH_STATE must have the full 8 bytes; a wrong length is
    // traced and left unanswered.
    const uint8_t required = command == SWITCH_STATE ? SWITCH_STATE_LENGTH : MESSAGE_LENGTH;
    if (length != required)
    {
        TRACE_FORCE_STREAM(tracePrefix << "unexpected length " << static_cast<int>(length));
        return;
    }
    uint8_t reply[MESSAGE_LENGTH];
    std::memcpy(reply, data, required);
    // In an 8-byte reply the last byte is the error that onDriveMessage reads, so 0 means success.
    // Bytes 0 and 1 return unchanged and are read there as the encoder value.
    if (command == SWITCH_STATE)
        reply[1] = 1;
    else
        reply[MESSAGE_LENGTH - 1] = 0;
    (void)slave.sendMessage(group, command, reply, required);
}
