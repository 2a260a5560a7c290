#pragma once

#include "PipePath.h"
#include "SeqPacketSocket.h"
#include "WakeEvent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A further client of the hub that keeps every bus message relayed to it while it records, as ten bytes
// (descriptor high byte first, then the eight data bytes) the way the hub and the LAN port carry them,
// and that sends what it kept back: into the hub, or into a program's LAN port 9101. One thread (the
// caller's) records, stops and replays; the client's own thread reads.
class BusRecorder
{
public:
    using Message = std::array<uint8_t, 10>;
    using Clock = std::chrono::steady_clock;
    static constexpr uint16_t LAN_PORT = 9101;

    explicit BusRecorder(const std::string& pipe)
        : socket(SeqPacketSocket::Connect(PipePath(pipe))), reader([this] { Read(); })
    {
    }
    ~BusRecorder()
    {
        stop.Set();
        reader.join();
    }
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    bool Connected() const { return socket.IsValid(); }
    // How long after the first kept message of descriptor the last one came; zero while fewer than two
    // have been kept.
    Clock::duration Span(uint16_t descriptor)
    {
        std::lock_guard<std::mutex> guard(lock);
        Clock::time_point first{};
        Clock::time_point last{};
        for (size_t i = 0; i < kept.size(); ++i)
            if ((kept[i][0] << 8 | kept[i][1]) == descriptor)
            {
                if (first == Clock::time_point{})
                    first = keptAt[i];
                last = keptAt[i];
            }
        return last - first;
    }
    // The messages kept so far; keeping stops.
    std::vector<Message> Stop()
    {
        std::lock_guard<std::mutex> guard(lock);
        recording = false;
        return kept;
    }
    // Sends the messages into the hub, which relays them to every program on it; false when it has gone.
    bool ReplayIntoHub(const std::vector<Message>& messages)
    {
        for (const Message& message : messages)
            if (socket.Send(message.data(), message.size()) != static_cast<int>(message.size()))
                return false;
        return true;
    }
    // Sends the messages into the LAN port of the program on address, as its one LAN client; false when
    // the port does not take them.
    static bool ReplayIntoLanPort(const std::string& address, const std::vector<Message>& messages)
    {
        const int lan = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(LAN_PORT);
        peer.sin_addr.s_addr = inet_addr(address.c_str());
        bool sent = lan >= 0 && ::connect(lan, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        for (const Message& message : messages)
            sent = sent &&
                   ::send(lan, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
        if (lan >= 0)
            ::close(lan);
        return sent;
    }

private:
    void Read()
    {
        Message message;
        while (socket.Receive(message.data(), message.size(), stop) == static_cast<int>(message.size()))
        {
            // Descriptor 0 is the hub's own control message, never a bus message.
            if (message[0] == 0 && message[1] == 0)
                continue;
            std::lock_guard<std::mutex> guard(lock);
            if (recording)
            {
                kept.push_back(message);
                keptAt.push_back(Clock::now());
            }
        }
    }

    SeqPacketSocket socket;
    WakeEvent stop;
    std::mutex lock;
    bool recording = true;
    std::vector<Message> kept;
    std::vector<Clock::time_point> keptAt;
    std::thread reader;
};
