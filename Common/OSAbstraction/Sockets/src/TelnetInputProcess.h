#pragma once

#include <cstdint>

#include "RunnableObject.h"

class TelnetBacklog;

// The input process of a telnet connection: on the server's start signal it receives from the client in
// blocks of up to 4096 bytes, sends each block to the input receiver, and tells the server when the
// client has gone. While the connection's backlog is full it waits (in steps of the OS model, so that a
// kill ends it) before it reads on.
class TelnetInputProcess : public RunnableObject
{
public:
    TelnetInputProcess(int32_t socket, uint8_t connection, int32_t serverPid, int32_t inputReceiver,
                       TelnetBacklog& backlog);

    void sigHandler(SigBase* signal) override;

private:
    void receiveUntilClosed();

    const int32_t socket;
    const uint8_t connection;
    const int32_t inputReceiver;
    const int32_t serverPid;
    TelnetBacklog& backlog;
};
