#pragma once

#include "LoopbackClient.h"
#include "SocketLayer.h"
#include "VeltoMessage.h"
#include "VeltoPipeCtrl.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

// A TCP client of the LAN transport on the loopback address; the test's thread uses it.
class LanTestClient : public LoopbackClient
{
public:
    explicit LanTestClient(uint16_t port) : LoopbackClient(port) {}

    bool Connected() const { return socket != -1; }
    void SendBytes(const std::vector<uint8_t>& bytes) const
    {
        Send(std::string(bytes.begin(), bytes.end()));
    }
    void SendMessage(const VeltoMessage& message) const
    {
        uint8_t wire[10];
        VeltoPipeCtrl::Encode(message, wire);
        SendBytes(std::vector<uint8_t>(wire, wire + 10));
    }
    // The next 10 bytes from the firmware; false when the connection ends first.
    bool Read(uint8_t* wire) const
    {
        const std::string bytes = LoopbackClient::Read(10);
        std::memcpy(wire, bytes.data(), bytes.size());
        return bytes.size() == 10;
    }
    VeltoMessage ReadMessage() const
    {
        uint8_t wire[10] = {};
        EXPECT_TRUE(Read(wire));
        return VeltoPipeCtrl::Decode(wire);
    }
    // Ends the connection with a reset instead of a close.
    void Reset()
    {
        const linger abort{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        Close();
    }
    uint16_t LocalPort() const { return static_cast<uint16_t>(socketGetLocalPort(socket)); }
};
