#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <poll.h>

#include "SeqPacketSocket.h"
#include "WakeEvent.h"

// The server of a bus pipe: simulators on one machine connect to it, and it relays every 10-byte bus
// message of one client to every other client. Control messages (descriptor 0, data byte 0: 3 online,
// 4 offline) tell the clients the state of the bus: each new client hears "online"; the lines "online"
// and "offline" on the hub's input tell every client.
//
// Threads: Run on one thread; Stop from any thread or a signal handler.
class VeltoHub
{
public:
    static constexpr uint32_t MESSAGE_SIZE = 10;
    static constexpr uint8_t CONTROL_ONLINE = 3;
    static constexpr uint8_t CONTROL_OFFLINE = 4;
    // How long the hub looks for more messages without blocking after it relayed one.
    static constexpr uint32_t TRAFFIC_WATCH_US = 50;

    // The hub of the pipe name ("\\.\pipe\VirtualCanPipe" by default).
    explicit VeltoHub(const std::string& pipeName);
    // Removes the socket file it made.
    ~VeltoHub();
    VeltoHub(const VeltoHub&) = delete;
    VeltoHub& operator=(const VeltoHub&) = delete;

    // Takes the path: false with the reason in error when another hub answers there or it cannot listen;
    // a stale socket file is replaced.
    bool Open(std::string& error);
    // Serves until Stop; input is the descriptor of the control lines (-1: none). The hub goes on when
    // the input ends.
    void Run(int input);
    // Ends Run; safe in a signal handler.
    void Stop() { stop.Set(); }
    const std::string& GetPath() const { return path; }

private:
    void Accept();
    // Relays the message of the client at index that a poll reported with events; false when that
    // client has gone.
    bool Relay(size_t index, short events);
    void SendControl(SeqPacketSocket& client, uint8_t code);
    // Handles the complete lines read from input; false at its end.
    bool ReadInput(int input);

    std::string path;
    bool listening;
    SeqPacketSocket listener;
    std::vector<SeqPacketSocket> clients;
    // The descriptors of one poll: stop, listener, input, then the clients in order.
    std::vector<pollfd> watched;
    WakeEvent stop;
    std::string pendingInput;
};
