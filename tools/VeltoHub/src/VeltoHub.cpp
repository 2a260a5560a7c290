#include "VeltoHub.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "PipePath.h"
#include "TrafficPoll.h"

VeltoHub::VeltoHub(const std::string& pipeName) : path(PipePath(pipeName)), listening(false) {}

VeltoHub::~VeltoHub()
{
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

void VeltoHub::SendControl(SeqPacketSocket& client, uint8_t code)
{
    const uint8_t message[MESSAGE_SIZE] = {0, 0, code};
    client.Send(message, MESSAGE_SIZE);
}

void VeltoHub::Accept()
{
    SeqPacketSocket client = listener.Accept(stop);
    if (!client.IsValid())
        return;
    SendControl(client, CONTROL_ONLINE);
    clients.push_back(std::move(client));
}

bool VeltoHub::Relay(size_t index, short events)
{
    uint8_t message[MESSAGE_SIZE + 1];
    const int count = clients[index].ReceiveReady(message, sizeof(message), events);
    if (count == SeqPacketSocket::BROKEN)
        return false;
    // Only whole bus messages travel.
    if (count != static_cast<int>(MESSAGE_SIZE))
        return true;
    for (size_t other = 0; other < clients.size(); ++other)
        if (other != index)
            clients[other].Send(message, MESSAGE_SIZE);
    return true;
}

bool VeltoHub::ReadInput(int input)
{
    char buffer[256];
    const ssize_t count = read(input, buffer, sizeof(buffer));
    if (count <= 0)
        return false;
    pendingInput.append(buffer, static_cast<size_t>(count));
    for (size_t end = pendingInput.find('\n'); end != std::string::npos; end = pendingInput.find('\n'))
    {
        std::string line = pendingInput.substr(0, end);
        pendingInput.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "online" || line == "offline")
            for (SeqPacketSocket& client : clients)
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
        watched.push_back({input, POLLIN, 0});
        for (const SeqPacketSocket& client : clients)
            watched.push_back({client.Descriptor(), POLLIN, 0});
        // The answer to a relayed message usually follows soon: right after traffic the hub looks on for
        // a while before it sleeps.
        if (PollAfterTraffic(watched.data(), watched.size(), traffic ? TRAFFIC_WATCH_US : 0) < 0)
            continue;
        if (watched[0].revents != 0)
            break;
        if (watched[2].revents != 0 && !ReadInput(input))
            input = -1;
        traffic = false;
        // Clients that have gone are dropped after the pass, from the back so the indexes hold.
        for (size_t i = clients.size(); i-- > 0;)
        {
            if (watched[3 + i].revents == 0)
                continue;
            traffic = true;
            if (!Relay(i, watched[3 + i].revents))
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (watched[1].revents != 0)
            Accept();
    }
}
