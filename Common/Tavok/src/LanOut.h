#pragma once

#include <cstdint>

#include "RunnableObject.h"

class LanSendBacklog;

// The sender of one LAN connection (process "LanOut_" + slot): writes each unit it is given onto the
// connection and sends it back, done or with its transmit error, to the process named in its addressee
// word. A send that finds no room within the socket's send time-out ends the connection: the controller
// has stopped reading, and what is sent to it would only pile up.
//
// Threads: its handler runs on its own process's thread; the transport makes, kills and deletes it.
class LanOut : public RunnableObject
{
public:
    // backlog (none: nullptr) counts the units the transport has given this sender; each one written
    // or failed is taken from it.
    LanOut(int32_t socket, uint8_t slot, LanSendBacklog* backlog = nullptr);

    void sigHandler(SigBase* signal) override;

private:
    // Writes all bytes, sending on after a partial write; false with the error at the first failure.
    bool sendAll(const uint8_t* bytes, int32_t length, int32_t& error) const;

    const int32_t socket;
    const uint8_t slot;
    LanSendBacklog* const backlog;
};
