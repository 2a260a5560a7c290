#pragma once

#include "SocketLayer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

// The loopback address 127.0.0.1 in network byte order.
inline IpAddress LoopbackAddress()
{
    IpAddress address = 0;
    const unsigned char bytes[4] = {127, 0, 0, 1};
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

// A TCP client of one of the program's servers on the loopback address. Every read waits at most
// readLimitMs. Used on the test's thread.
class LoopbackClient
{
public:
    explicit LoopbackClient(uint16_t port, int32_t readLimitMs = WAIT_UNTIL_BOUND_MS)
        : socket(socketConnect(LoopbackAddress(), port)), readLimitMs(readLimitMs)
    {
        EXPECT_GE(socket, 0);
    }
    ~LoopbackClient() { Close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    void Close()
    {
        if (socket >= 0)
            socketClose(socket);
        socket = -1;
    }
    void Send(const std::string& bytes) const
    {
        int32_t error = 0;
        EXPECT_EQ(static_cast<int32_t>(bytes.size()),
                  socketSend(socket, bytes.data(), static_cast<int32_t>(bytes.size()), &error));
    }
    // The next count bytes, or fewer when the server closes or the read limit passes.
    std::string Read(size_t count) const
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readLimitMs);
        while (text.size() < count)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            char buffer[8192];
            int32_t error = 0;
            const int32_t wanted = static_cast<int32_t>(std::min(sizeof buffer, count - text.size()));
            const int32_t received =
                socketReceiveTimed(socket, buffer, wanted, &error, static_cast<int32_t>(left.count()));
            if (received <= 0)
                break;
            text.append(buffer, static_cast<size_t>(received));
        }
        return text;
    }
    // Whether nothing arrives within ms.
    bool Quiet(int32_t ms) const { return socketSelectRead(socket, ms) == 0; }
    // Whether the server ends the connection within the read limit, sending nothing before.
    bool ClosedByServer() const
    {
        char buffer[64];
        int32_t error = 0;
        return socketReceiveTimed(socket, buffer, sizeof buffer, &error, readLimitMs) == 0 && error != 60;
    }

    int32_t socket;

private:
    const int32_t readLimitMs;
};
