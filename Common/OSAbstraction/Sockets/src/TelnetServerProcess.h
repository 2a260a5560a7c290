#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "RunnableObject.h"
#include "SocketConnection.h"

class AcceptWatch;
class IntervalTimer;
class TelnetBacklog;

// The process of the telnet server: listens, accepts a client as soon as one waits (and polls for one
// every period besides), runs one connection at a time (an input process that reads the client, an output process that writes to it) and passes every
// block the input process receives to the output process. The connection's socket belongs to this
// process: it closes it once both connection processes have ended. A client that half-closes its
// connection still gets the echo of what it sent: the connection ends once its backlog has drained (or
// after DRAIN_WAIT_MS).
class TelnetServerProcess : public RunnableObject
{
public:
    // Longest wait for the echo of a half-closed connection to be sent.
    static constexpr uint32_t DRAIN_WAIT_MS = 2000;

    // pollMs: the period of the accept poll.
    TelnetServerProcess(uint16_t port, uint32_t pollMs);
    ~TelnetServerProcess() override;

    // Opens the listening socket and starts the accept poll.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;
    // Ends the connection and closes the listening socket.
    void onThreadEnd() override;

    // The port listened on; 0 while not listening.
    uint16_t getListenPort() const { return listenPort; }

private:
    // The one connection of the server; its processes use the backlog, which lives until they have ended.
    struct Connection
    {
        SocketConnection link;
        std::unique_ptr<TelnetBacklog> backlog;
    };

    // Opens the listening socket; false (traced) when it cannot be made or bound.
    bool openListenSocket();
    // Accepts a pending client: refused while the connection is active, else connected and greeted.
    void pollAccept();
    // Accepts the client that the watch reported and lets the watch look again.
    void acceptWaitingClient();
    void openConnection(int32_t socket);
    // Ends both connection processes, then closes the socket; the connection is idle again.
    void closeConnection();
    // Waits (at most DRAIN_WAIT_MS) until the output process has sent everything queued for the client.
    void drainConnection();
    bool isActive(uint8_t index) const { return index == 0 && connection.link.IsOpen(); }

    const uint16_t port;
    const uint32_t acceptPollMs;
    std::atomic<uint16_t> listenPort;
    IntervalTimer* timer;
    std::unique_ptr<AcceptWatch> acceptWatch;
    bool clientWaiting = false;  // the watch has reported a client that is not yet looked at
    int32_t listenSocket;
    int32_t inputReceiver;
    Connection connection;
};
