#pragma once

#include <cstdint>

#include "RunnableObject.h"

// The sender of one LAN connection (process "LanOut_" + slot): writes each unit it is given onto the
// connection and sends it back, done or with its transmit error, to the process named in its addressee
// word.
//
// Threads: its handler runs on its own process's thread; the transport makes, kills and deletes it.
class LanOut : public RunnableObject
{
public:
    LanOut(int32_t socket, uint8_t slot);

    void sigHandler(SigBase* signal) override;

private:
    // Writes all bytes, sending on after a partial write; false with the error at the first failure.
    bool sendAll(const uint8_t* bytes, int32_t length, int32_t& error) const;

    const int32_t socket;
    const uint8_t slot;
};
