#pragma once

#include "PipePath.h"
#include "SeqPacketSocket.h"
#include "VeltoMessage.h"
#include "VeltoPipeCtrl.h"
#include "WakeEvent.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A further client of the hub beside the programs on it, for tests and benchmarks: it keeps the arrival
// time, the sending node and the data bytes of every transfer that opens on the sync channel, and it
// puts a sync-channel message onto the bus as the node of a program would. One thread (the caller's)
// sends; the client's own thread reads.
class SyncChannelClient
{
public:
    using Clock = std::chrono::steady_clock;
    struct Opening
    {
        Clock::time_point at;
        uint32_t node;
        std::array<uint8_t, 8> data;
    };

    explicit SyncChannelClient(const std::string& pipe)
        : socket(SeqPacketSocket::Connect(PipePath(pipe))), reader([this] { Read(); })
    {
    }
    ~SyncChannelClient()
    {
        stop.Set();
        reader.join();
    }
    SyncChannelClient(const SyncChannelClient&) = delete;
    SyncChannelClient& operator=(const SyncChannelClient&) = delete;

    // The first opening after begin from a node other than notFrom (any node for VELTO_NO_NODE); false
    // after 10 s.
    bool Await(Clock::time_point begin, uint32_t notFrom, Opening& found)
    {
        return Await(
            begin, [notFrom](const Opening& opening) { return opening.node != notFrom; }, found);
    }
    // The first opening after begin that is wanted; false after 10 s.
    bool Await(Clock::time_point begin, const std::function<bool(const Opening&)>& wanted, Opening& found)
    {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(10), [&] {
            for (const Opening& opening : openings)
                if (opening.at >= begin && wanted(opening))
                {
                    found = opening;
                    return true;
                }
            return false;
        });
    }

    // Sends the eight data bytes to all nodes in one message from node, as a transfer of eight bytes to
    // all travels. False when the hub has gone.
    bool SendToAll(uint32_t node, const std::array<uint8_t, 8>& data)
    {
        VeltoMessage message;
        VeltoMsgBuild(message, VELTO_CH_SYC, false, node, VELTO_NO_DESTINATION);
        for (size_t i = 0; i < data.size(); ++i)
            message.data[i] = data[i];
        uint8_t wire[MESSAGE_SIZE];
        VeltoPipeCtrl::Encode(message, wire);
        return socket.Send(wire, sizeof wire) == static_cast<int>(sizeof wire);
    }

private:
    // A bus message on the hub's pipe: the descriptor and eight data bytes.
    static constexpr uint32_t MESSAGE_SIZE = 10;

    void Read()
    {
        uint8_t wire[MESSAGE_SIZE];
        while (socket.Receive(wire, sizeof wire, stop) == static_cast<int>(sizeof wire))
        {
            const auto at = Clock::now();
            const VeltoMessage message = VeltoPipeCtrl::Decode(wire);
            // Descriptor 0 is the hub's own control message.
            if (message.descriptor == 0 || VeltoMsgChannel(message) != VELTO_CH_SYC || !VeltoMsgOpensTransfer(message))
                continue;
            Opening opening{at, VeltoMsgNode(message), {}};
            for (size_t i = 0; i < opening.data.size(); ++i)
                opening.data[i] = message.data[i];
            std::lock_guard<std::mutex> guard(lock);
            openings.push_back(opening);
            arrived.notify_all();
        }
    }

    SeqPacketSocket socket;
    WakeEvent stop;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Opening> openings;
    std::thread reader;
};
