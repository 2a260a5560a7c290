#pragma once

#include <cstdint>

#include "SigBase.h"

// From a telnet input process to the server: the client of the connection has gone (the last receive
// ended with the error number, 0 for a clean close). Only the thread that holds it touches it: its maker
// until it is sent, then its receiver.
class TelnetCloseSig : public SigBase
{
    TYPED_OBJECT(TelnetCloseSig)

public:
    TelnetCloseSig(int32_t socket, uint8_t connection, int32_t error);

    int32_t getSocket() const { return socket; }
    uint8_t getConnection() const { return connection; }
    int32_t getError() const { return error; }

private:
    int32_t socket;
    uint8_t connection;
    int32_t error;
};
