#pragma once

#include <cstdint>
#include <memory>

class TelnetServerProcess;

// The telnet debug server of a module: a TCP server that serves one client at a time, greets it with the
// prompt and sends every block of bytes the client sends straight back. The object owns the server
// process "TelnetServer", made in the creating caller's block. Made and destroyed on one thread; its
// process serves the client on its own thread.
class TelnetServer
{
public:
    // The telnet port.
    static constexpr uint16_t TELNET_PORT = 23;
    // The period in which a server looks for a new client: ACCEPT_POLL_MS unless a test sets a shorter
    // one for the servers it makes from then on.
    static constexpr uint32_t ACCEPT_POLL_MS = 500;
    static void SetAcceptPoll(uint32_t milliseconds);

    // Creates and starts the server process, which listens on port (0: any free port) of the address that
    // the command line configures.
    explicit TelnetServer(uint16_t port = TELNET_PORT);
    // Kills the server process, waiting for its end (its connection closed), and deletes its object.
    virtual ~TelnetServer();
    TelnetServer(const TelnetServer&) = delete;
    TelnetServer& operator=(const TelnetServer&) = delete;

    // A new server on port, unless the stored command line holds the word "/NOCAP"; none then.
    static std::unique_ptr<TelnetServer> CreateUnlessDisabled(uint16_t port = TELNET_PORT);

    int32_t getPid() const { return pid; }
    // The port the server listens on; 0 while it does not listen.
    uint16_t getListenPort() const;

private:
    TelnetServerProcess* process;
    int32_t pid;
};
