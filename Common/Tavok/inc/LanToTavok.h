#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "RunnableObject.h"

class AcceptWatch;
class IntervalTimer;
class LanIn;
class LanOut;
class LanSendBacklog;

// The LAN transport of the command protocol (process "LanConnection"): listens for controllers on TCP
// port 9100, accepts up to five connections at a time, each with a receiver process "LanIn_" + slot and
// a sender process "LanOut_" + slot, and passes the units between the connections and the dispatcher.
// The slot index is the node of the connection's units (source LAN). A connection that comes or goes is
// reported to the dispatcher as a NetworkSig; the command handler asks for a connection's end with one.
//
// The transport owns every connection's socket and closes it once both connection processes have
// ended: a shutdown wakes them, the kills end them, and only then is it closed.
//
// A closed connection's slot takes no new connection until the stack has dropped the connection's
// sockets: a mark sent behind its end comes back through the command handler and the dispatcher once
// they have. Until then units for its node still come from the units that had it as their socket; a
// new connection in the slot would get them (another controller's trace text, say). They fail instead.
//
// Connections are accepted only once the stack has woken the transport (a LanDummySig) when its command
// handler takes connection requests; until then they wait in the listen backlog. After that a waiting
// controller is accepted at once (the accept watch wakes the transport), the poll staying as the fallback.
//
// Threads: the handlers run on the transport's process; any thread may read the listening port and the
// transport's pid. The stack makes the object and its process, starts, kills and deletes it.
class LanToTavok : public RunnableObject
{
public:
    static constexpr uint16_t TAVOK_PORT = 9100;
    static constexpr uint8_t LAN_SOURCE = 1;
    static constexpr uint8_t SLOT_COUNT = 5;
    static constexpr uint32_t ACCEPT_POLL_MS = 500;
    // How long a new connection may stay without a connection request before it is closed.
    static constexpr uint32_t CONNECTION_REQUEST_TIMEOUT_MS = 10000;
    // How long a send to a controller may wait for room: a controller that takes nothing for longer is
    // disconnected, so that its answers cannot pile up in the module.
    static constexpr uint32_t SEND_TIMEOUT_MS = 5000;
    static constexpr uint32_t STACK_SIZE = 8192;
    static constexpr int PRIORITY = 21;

    // Seams for the tests, for the transports made from then on: the port listened on (0: any free port;
    // the port bound is read with getListenPort), the connection-request time-out and the send time-out.
    static void SetPort(uint16_t port);
    static void SetConnectionRequestTimeout(uint32_t milliseconds);
    static void SetSendTimeout(uint32_t milliseconds);

    LanToTavok();
    ~LanToTavok() override;
    LanToTavok(const LanToTavok&) = delete;
    LanToTavok& operator=(const LanToTavok&) = delete;

    // Creates the process "LanConnection" of this object, suspended, that sends to the dispatcher;
    // answers its pid.
    int32_t createProcess(int32_t dispatcherPid);
    void setDispatcher(int32_t pid) { dispatcherPid = pid; }

    // Opens the listening socket and starts the accept poll; nothing is accepted before the first
    // LanDummySig.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;
    // Closes every connection without reporting it, then the listening socket.
    void onThreadEnd() override;

    // The port listened on; 0 while not listening.
    uint16_t getListenPort() const { return listenPort; }
    // The pid of the running transport; -1 when there is none.
    static int32_t transportPid();

private:
    struct Slot
    {
        bool used = false;
        int32_t socket = -1;
        LanIn* receiver = nullptr;
        LanOut* sender = nullptr;
        std::unique_ptr<LanSendBacklog> backlog;
        int32_t receiverPid = 0;
        int32_t senderPid = 0;
        uint32_t peerAddress = 0;
        uint16_t peerPort = 0;
        // Closed, waiting for its mark to come back.
        bool draining = false;
    };

    // Accepts from now on: watches the listening socket and accepts a waiting controller.
    void acceptNow();
    void pollAccept();
    void openConnection(uint8_t index, int32_t socket, uint32_t peerAddress, uint16_t peerPort);
    // Shuts the socket down, ends both connection processes, frees the slot and closes the socket.
    void closeSlot(Slot& slot);
    void handleClose(SigBase* signal);
    // The mark of the slot closed longest ago is back: the slot is free.
    void handleMark(SigBase* signal);
    void sendUnit(SigBase* signal);
    void handleNetwork(SigBase* signal);
    void handleDebug(SigBase* signal);
    void listConnections() const;
    void shutdownConnections();
    void fillClientList(SigBase* signal);
    void reportNode(uint8_t slot, int32_t event) const;

    const uint16_t port;
    const uint32_t requestTimeoutMs;
    const uint32_t sendTimeoutMs;
    std::atomic<uint16_t> listenPort{0};
    int32_t dispatcherPid = -1;
    int32_t listenSocket = -1;
    IntervalTimer* timer = nullptr;
    std::unique_ptr<AcceptWatch> acceptWatch;
    Slot slots[SLOT_COUNT];
    // The draining slots, in the order of their marks.
    std::deque<uint8_t> draining;
};
