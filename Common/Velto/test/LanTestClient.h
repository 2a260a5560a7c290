#pragma once

#include "SocketLayer.h"
#include "VeltoMessage.h"
#include "VeltoPipeCtrl.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <vector>

// A TCP client of the LAN transport on the loopback address; the test's thread uses it.
class LanTestClient
{
public:
    static IpAddress Loopback() { return inet_addr("127.0.0.1"); }

    explicit LanTestClient(uint16_t port) : socket(socketConnect(Loopback(), port)) {}
    ~LanTestClient() { Close(); }
    LanTestClient(const LanTestClient&) = delete;
    LanTestClient& operator=(const LanTestClient&) = delete;

    bool Connected() const { return socket != -1; }
    void SendBytes(const std::vector<uint8_t>& bytes)
    {
        int32_t error = 0;
        ASSERT_EQ(static_cast<int32_t>(bytes.size()), socketSend(socket, bytes.data(), static_cast<int32_t>(bytes.size()), &error));
    }
    void SendMessage(const VeltoMessage& message)
    {
        uint8_t wire[10];
        VeltoPipeCtrl::Encode(message, wire);
        SendBytes(std::vector<uint8_t>(wire, wire + 10));
    }
    // The next 10 bytes from the firmware; false when the connection ends first.
    bool Read(uint8_t* wire)
    {
        for (int32_t filled = 0; filled < 10;)
        {
            int32_t error = 0;
            const int32_t received = socketReceiveTimed(socket, wire + filled, 10 - filled, &error, WAIT_UNTIL_BOUND_MS);
            if (received < 1)
                return false;
            filled += received;
        }
        return true;
    }
    VeltoMessage ReadMessage()
    {
        uint8_t wire[10] = {};
        EXPECT_TRUE(Read(wire));
        return VeltoPipeCtrl::Decode(wire);
    }
    // Whether the firmware has closed the connection (nothing more comes).
    bool ClosedByPeer()
    {
        uint8_t byte = 0;
        int32_t error = 0;
        return socketReceiveTimed(socket, &byte, 1, &error, WAIT_UNTIL_BOUND_MS) == 0 && error == 0;
    }
    // Ends the connection with a reset instead of a close.
    void Reset()
    {
        const linger abort{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        Close();
    }
    void Close()
    {
        if (socket != -1)
            socketClose(socket);
        socket = -1;
    }
    uint16_t LocalPort() const { return static_cast<uint16_t>(socketGetLocalPort(socket)); }

private:
    int32_t socket;
};
