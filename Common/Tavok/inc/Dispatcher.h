#pragma once

#include <cstdint>

#include "Registry.h"
#include "RunnableObject.h"

class RegSocketSig;
class ShellSig;
class TavokSig;
class UnregSocketSig;

// The dispatcher of the protocol stack (process "TavokDispatcher"): the one place through which units
// enter and leave the module's sockets. It routes every unit by its socket id to the socket that owns
// it, reads the flow-control frames, hands control traffic between nodes and the signals of the
// command handler on to the handler, and owns the socket registry.
//
// Threads: the owner of the stack makes it and sets the handler before its process starts; from then on
// everything, the sockets' flow control included, runs in the dispatcher's process.
class Dispatcher : public RunnableObject
{
public:
    Dispatcher();
    ~Dispatcher() override;

    void setHandler(int32_t pid) { handlerPid = pid; }
    void sigHandler(SigBase* signal) override;

private:
    void routeUnit(TavokSig* unit);
    void flowFrame(TavokSig* unit);
    void registerSocket(RegSocketSig* signal);
    void unregisterSocket(UnregSocketSig* signal);
    void dumpSockets(ShellSig* signal);

    Registry registry;
    int32_t handlerPid = -1;
};
