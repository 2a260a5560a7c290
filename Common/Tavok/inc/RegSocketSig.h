#pragma once

#include <cstdint>

#include "SigBase.h"

class Socket;

// The command handler hands a socket to the dispatcher, which registers it and returns the signal.
//
// Threads: owned by one process at a time; the socket it carries is not owned by the signal.
class RegSocketSig : public SigBase
{
    TYPED_OBJECT(RegSocketSig)

public:
    RegSocketSig();
    ~RegSocketSig() override;

    Socket* getSocket() const { return socket; }
    void setSocket(Socket* value) { socket = value; }

private:
    Socket* socket = nullptr;
};
