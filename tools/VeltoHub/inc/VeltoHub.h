#pragma once

#include <array>
#include <cstdint>
#include <deque>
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
// The hub never waits for a client: a message that a client's socket has no room for waits in that
// client's queue, which is written as the socket takes it. A client whose queue is full when one more
// message comes for it has taken none of the last QUEUE_LIMIT messages: it is dropped, and the hub says
// so on its output, so that one client that stops reading never holds up the bus for the others.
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
    // The most messages that wait for one client beyond what its socket holds.
    static constexpr size_t QUEUE_LIMIT = 4096;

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
    using Message = std::array<uint8_t, MESSAGE_SIZE>;

    struct Client
    {
        SeqPacketSocket socket;
        // The number the hub gave it, in the order of connection (from 1), to name it on the output.
        uint32_t number = 0;
        // Messages its socket had no room for, oldest first.
        std::deque<Message> queue;
        // Gone or dropped: removed after the pass that found it so.
        bool leaving = false;
    };

    void Accept();
    // Relays the message of the client at index that a poll reported with events; marks that client
    // leaving when it has gone.
    void Relay(size_t index, short events);
    // Sends the message to the client now, or queues it while its socket has no room.
    void Deliver(Client& client, const Message& message);
    // Writes the client's queued messages while its socket takes them.
    void Flush(Client& client);
    void SendControl(Client& client, uint8_t code);
    // Handles the complete lines read from input; false at its end.
    bool ReadInput(int input);

    std::string path;
    bool listening;
    SeqPacketSocket listener;
    std::vector<Client> clients;
    uint32_t connections = 0;
    // The descriptors of one poll: stop, listener, input, then the clients in order.
    std::vector<pollfd> watched;
    WakeEvent stop;
    std::string pendingInput;
};
