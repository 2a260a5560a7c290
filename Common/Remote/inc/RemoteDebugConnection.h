#pragma once

#include <cstdint>
#include <string>

class SigBase;
class TraceScope;

// The one connection of a debug client process to a remote service: the shell's connect command asks
// the broker for it, the broker's accepting answer opens it, the shell's disconnect command or the
// broker's notice ends it. The answers and the notice are traced on the client's scope as
// "<client>::sigHandler(ConnectSig) <service>, <module> accepts connection, RSID is <rsid>" (or
// "... rejects connection") and "<client>::sigHandler(DisonnectSig) terminates connection".
//
// Threads: part of its client's process; every call on that process's thread.
class RemoteDebugConnection
{
public:
    // client: the client's name in its trace lines; service: the service it connects to.
    RemoteDebugConnection(std::string client, std::string service, TraceScope& scope);

    // Registers the calling process with the broker "Remote" at pid as a user of the service (INIT).
    void registerUser(int32_t pid);
    // Takes and frees the broker's answer to a connect and its notice of a closed connection; answers
    // false for any other signal, which stays the caller's.
    bool take(SigBase* signal);
    // Asks for a connection to the service of module; false while one is open.
    bool connect(const char* module);
    // Closes the open connection; false when none is.
    bool disconnect();

    // The open connection's socket id, 0 while none is.
    uint16_t rsid() const { return socket; }
    int32_t remotePid() const { return remote; }

private:
    const std::string client;
    const std::string service;
    TraceScope& scope;
    int32_t remote = -1;
    uint16_t socket = 0;
};
