#pragma once

#include <atomic>
#include <cstdint>

#include "RunnableObject.h"
#include "SocketConnection.h"
#include "SocketLayer.h"
#include "VeltoCtrl.h"

class HybridCanClientListSig;
class HybridCanCloseSig;
class HybridCanDebugSig;
class IntervalTimer;

// The LAN controller that lets one LAN client take part in the bus over TCP: the client receives every
// message this firmware sends and every message that arrives from the bus, and the messages it sends
// are delivered to this firmware and relayed onto the bus. Both directions carry bus messages of 10
// bytes each (descriptor high byte first, then the eight data bytes) with no other framing. It runs as
// the process "HybridCanConnection", which accepts a client at its 500-ms poll and runs the
// connection's receive process "HybridCanIn_0" and send process "HybridCanOut_0". It listens on the
// server address of the socket layer: the loopback address unless "/IPADDR" or "/HOSTNAME" names one.
//
// Threads: the slot table belongs to "HybridCanConnection"; Attach on the bus start-up's thread,
// Supervise on the router's; Send on any (the transmit process, the pipe thread, the CAN receive path):
// it only reads the connected flag and posts a signal to the send process.
class VeltoLanCtrl : public RunnableObject, public VeltoCtrl
{
public:
    static constexpr uint16_t LAN_PORT = 9101;
    static constexpr uint32_t ACCEPT_POLL_MS = 500;
    static constexpr uint32_t SLOT_COUNT = 1;
    // How long a send to the client may wait for room: a client that stops reading for longer is
    // dropped, so that the bus traffic queued for it cannot grow without limit.
    static constexpr uint32_t CLIENT_SEND_TIMEOUT_MS = 5000;

    // The port of the controllers made from now on, so that tests running beside each other never share
    // one (0: a free port that the system picks); ResetPort puts 9101 back.
    static void SetPort(uint16_t port);
    static void ResetPort();
    // The send time-out of the connections accepted from now on (tests); ResetClientSendTimeout puts
    // CLIENT_SEND_TIMEOUT_MS back.
    static void SetClientSendTimeout(uint32_t timeoutMs);
    static void ResetClientSendTimeout();

    VeltoLanCtrl();
    // Ends a connection that is still open.
    ~VeltoLanCtrl() override;

    bool Attach(VeltoIf* owner) override;
    // 3 (online) while a client is connected, else 2.
    int Supervise() override;
    // To the connected client through the send process; false when none is connected.
    bool Send(const VeltoMessage& message) override;

    // Opens the listening socket and starts the accept poll; without it the LAN service stays off.
    void onThreadStart() override;
    void sigHandler(SigBase* signal) override;
    // Ends the connection and closes the listening socket.
    void onThreadEnd() override;

    // The port listened on; 0 while not listening.
    uint16_t GetListenPort() const { return listenPort.load(); }

private:
    struct Slot
    {
        std::atomic<bool> connected{false};
        std::atomic<int32_t> sendPid{0};
        SocketConnection link;
        IpAddress peerAddress = 0;
        uint16_t peerPort = 0;
    };

    void PollAccept();
    void OpenConnection(uint8_t index, int32_t socket, IpAddress peer, uint16_t peerPort);
    void CloseConnection(const HybridCanCloseSig& closed);
    void Debug(const HybridCanDebugSig& debug);
    void ListClients(HybridCanClientListSig* list);
    void EndConnection(Slot& slot);

    const uint16_t port;
    IntervalTimer* timer;
    int32_t listenSocket;
    std::atomic<uint16_t> listenPort;
    std::atomic<VeltoIf*> owner;
    Slot slots[SLOT_COUNT];
};
