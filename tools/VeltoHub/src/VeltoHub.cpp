/*
 * Relays bus messages among the clients of one socket from a single poll loop; Open must succeed
 * before Run. Each pass of Run rebuilds the poll list, looks at stop, then the input lines, then
 * the clients, and takes a new connection last. Deliver sends to a client at once or falls back to
 * its queue, which Flush empties when the socket has room again. Code that finds a client gone
 * only marks it leaving.
 */
#include "VeltoHub.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "PipePath.h"
#include "TrafficPoll.h"

VeltoHub::VeltoHub(const std::string& pipeName) : path(PipePath(pipeName)), listening(false) {}

VeltoHub::~VeltoHub()
{
    // When Open found another hub on the path, the socket file belongs to that hub and must stay.
    if (listening)
        unlink(path.c_str());
}

bool VeltoHub::Open(std::string& error)
{
    if (SeqPacketSocket::Connect(path).IsValid())
    {
        error = "another hub answers on " + path;
        return false;
    }
    // Nobody answers: a file left there is stale.
    unlink(path.c_str());
    listener = SeqPacketSocket::Listen(path);
    if (!listener.IsValid())
    {
        error = "cannot listen on " + path;
        return false;
    }
    listening = true;
    return true;
}

void VeltoHub::SendControl(Client& client, uint8_t code)
{
    // The remaining bytes are zero: "online" travels as 0 0 3 0 0 0 0 0 0 0.
    Deliver(client, Message{0, 0, code});
}

void VeltoHub::Accept()
{
    SeqPacketSocket socket = listener.Accept(stop);
    if (!socket.IsValid())
        return;
    Client& client = clients.emplace_back();
    client.socket = std::move(socket);
    client.number = ++connections;
    SendControl(client, CONTROL_ONLINE);
}

void VeltoHub::Deliver(Client& client, const Message& message)
{
    if (client.leaving)
        return;
    // Sent at once, or the client has gone (its end shows on its next poll).
    if (client.queue.empty() && client.socket.SendReady(message.data(), MESSAGE_SIZE) != SeqPacketSocket::NOTHING)
        return;
    // With 4096 messages waiting, the next one drops the client instead of growing the queue.
    if (client.queue.size() >= QUEUE_LIMIT)
    {
        std::printf("VeltoHub: client %u dropped: it has taken none of the last %zu messages\n", unsigned{client.number},
                    QUEUE_LIMIT);
        std::fflush(stdout);
        client.leaving = true;
        return;
    }
    // Also reached when older messages wait, so that a new one never overtakes them.
    client.queue.push_back(message);
}

void VeltoHub::Flush(Client& client)
{
    while (!client.queue.empty() && !client.leaving)
    {
        const int sent = client.socket.SendReady(client.queue.front().data(), MESSAGE_SIZE);
        // The front message stays queued and is tried first on the next POLLOUT.
        if (sent == SeqPacketSocket::NOTHING)
            return;
        if (sent == SeqPacketSocket::BROKEN)
            client.leaving = true;
        client.queue.pop_front();
    }
}

void VeltoHub::Relay(size_t index, short events)
{
    Message message;
    // One byte more than a message, so that a longer packet gives a count of 11 and fails the size
    // check below.
    uint8_t received[MESSAGE_SIZE + 1];
    const int count = clients[index].socket.ReceiveReady(received, sizeof(received), events);
    if (count == SeqPacketSocket::BROKEN)
    {
        clients[index].leaving = true;
        return;
    }
    // Only whole bus messages travel.
    if (count != static_cast<int>(MESSAGE_SIZE))
        return;
    std::copy(received, received + MESSAGE_SIZE, message.begin());
    for (size_t other = 0; other < clients.size(); ++other)
        if (other != index)
            Deliver(clients[other], message);
}

bool VeltoHub::ReadInput(int input)
{
    char buffer[256];
    const ssize_t count = read(input, buffer, sizeof(buffer));
    if (count <= 0)
        return false;
    // A line may come in pieces: "onl" waits here until "ine" and its newline arrive.
    pendingInput.append(buffer, static_cast<size_t>(count));
    for (size_t end = pendingInput.find('\n'); end != std::string::npos; end = pendingInput.find('\n'))
    {
        std::string line = pendingInput.substr(0, end);
        pendingInput.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "online" || line == "offline")
            for (Client& client : clients)
                SendControl(client, line == "online" ? CONTROL_ONLINE : CONTROL_OFFLINE);
    }
    return true;
}

void VeltoHub::Run(int input)
{
    bool traffic = false;
    for (;;)
    {
        watched.clear();
        watched.push_back({stop.Descriptor(), POLLIN, 0});
        watched.push_back({listener.Descriptor(), POLLIN, 0});
        // Once input is -1, poll ignores the entry, but it keeps its place so that the clients
        // still start at index 3.
        watched.push_back({input, POLLIN, 0});
        for (const Client& client : clients)
        {
            // POLLOUT is asked for only while messages wait; an idle socket is nearly always
            // writable and would keep poll from sleeping.
            const short events = client.queue.empty() ? POLLIN : POLLIN | POLLOUT;
            watched.push_back({client.socket.Descriptor(), events, 0});
        }
        // The answer to a relayed message usually follows soon: right after traffic the hub looks on for
        // a while before it sleeps.
        if (PollAfterTraffic(watched.data(), watched.size(), traffic ? TRAFFIC_WATCH_US : 0) < 0)
            continue;
        if (watched[0].revents != 0)
            break;
        if (watched[2].revents != 0 && !ReadInput(input))
            input = -1;
        traffic = false;
        for (size_t i = 0; i < clients.size(); ++i)
        {
            const short events = watched[3 + i].revents;
            if ((events & POLLOUT) != 0)
                Flush(clients[i]);
            // Hang-up and error events go to Relay too, where the receive shows that the client
            // has gone.
            if ((events & ~POLLOUT) != 0 && !clients[i].leaving)
            {
                traffic = true;
                Relay(i, events);
            }
        }
        // Clients that have gone or were dropped leave after the pass, so that the indexes held in it.
        std::erase_if(clients, [](const Client& client) { return client.leaving; });
        // Done last because a new client has no entry in this pass's poll list.
        if (watched[1].revents != 0)
            Accept();
    }
}
