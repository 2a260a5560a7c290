#pragma once

#include <cstdint>

#include "SigBase.h"

class TavokSocket;

// The command handler hands a socket to the dispatcher, which registers it and returns the signal,
// saying whether it did: a socket whose id is already in use is not registered and stays the handler's.
//
// Threads: owned by one process at a time; the socket it carries is not owned by the signal.
class RegSocketSig : public SigBase
{
    TYPED_OBJECT(RegSocketSig)

public:
    RegSocketSig();
    ~RegSocketSig() override;

    TavokSocket* getSocket() const { return socket; }
    void setSocket(TavokSocket* value) { socket = value; }
    bool isRegistered() const { return registered; }
    void setRegistered(bool value) { registered = value; }

private:
    TavokSocket* socket = nullptr;
    bool registered = false;
};
