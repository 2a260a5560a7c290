#pragma once

#include <cstdint>
#include <string>

class CanSlaveSimulatorBase;

// The drive of a rotary valve in a simulated bus slave, on the valve's message group: reset and geometry
// get no answer; the query answers that the drive is there; a switch-state message (2 bytes) is answered
// with its second byte 1; every other command (8 bytes) is echoed with its last byte 0. A message of
// another length comes from the bus: it is traced (after the owner's prefix) and dropped.
//
// Part of one slave simulator; runs on that simulator's thread.
class SimulatedValveDrive
{
public:
    // How the drive answers a query: one byte 1, or the query's own bytes with the first one 1.
    enum class QueryAnswer
    {
        ONE_BYTE,
        MARKED_ECHO
    };

    SimulatedValveDrive(QueryAnswer queryAnswer, std::string tracePrefix);

    void handleMessage(const CanSlaveSimulatorBase& slave, uint8_t group, uint8_t command, const uint8_t* data,
                       uint8_t length) const;

private:
    QueryAnswer queryAnswer;
    std::string tracePrefix;
};
