#pragma once

#include <cstdint>

#include "RunnableObject.h"

// The send process of a LAN connection: it writes the message of every bus signal it receives to the
// client, whole. A failed send ends the connection (the socket is shut down, so the receive process
// reports the end); later messages are dropped.
class HybridCanOutProcess : public RunnableObject
{
public:
    HybridCanOutProcess(int32_t socket, uint8_t slot);

    void sigHandler(SigBase* signal) override;

private:
    const int32_t socket;
    const uint8_t slot;
    bool failed;
};
