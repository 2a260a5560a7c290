#pragma once

#include "SocketLayer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A controller of the command protocol on the loopback address that speaks in whole units: a head of
// two bytes length and two bytes socket number, then the data. Used on the test's thread.
class TavokController
{
public:
    explicit TavokController(uint16_t port)
    {
        IpAddress loopback = 0;
        const unsigned char bytes[4] = {127, 0, 0, 1};
        std::memcpy(&loopback, bytes, sizeof loopback);
        socket = socketConnect(loopback, port);
        EXPECT_GE(socket, 0);
    }
    ~TavokController()
    {
        if (socket >= 0)
            socketClose(socket);
    }
    TavokController(const TavokController&) = delete;
    TavokController& operator=(const TavokController&) = delete;

    void Send(const std::string& bytes) const
    {
        int32_t error = 0;
        EXPECT_EQ(static_cast<int32_t>(bytes.size()), socketSend(socket, bytes.data(), static_cast<int32_t>(bytes.size()), &error));
    }
    // The next whole unit (head and data); empty when the connection ends or the wait bound passes.
    std::string ReadUnit() const
    {
        std::string head = Read(4);
        if (head.size() < 4)
            return "";
        const size_t length = static_cast<uint8_t>(head[0]) << 8 | static_cast<uint8_t>(head[1]);
        return length < 4 ? head : head + Read(length - 4);
    }
    // The next unit that is not a flow-control frame; the frames before it are kept.
    std::string ReadAnswer()
    {
        for (std::string unit = ReadUnit(); !unit.empty(); unit = ReadUnit())
        {
            if (unit.compare(2, 2, std::string("\xFF\xFF", 2)) != 0)
                return unit;
            flowFrames.push_back(unit);
        }
        return "";
    }

    std::vector<std::string> flowFrames;

private:
    std::string Read(size_t count) const
    {
        std::string text;
        while (text.size() < count)
        {
            char buffer[256];
            int32_t error = 0;
            const int32_t wanted = static_cast<int32_t>(std::min(sizeof buffer, count - text.size()));
            const int32_t received = socketReceiveTimed(socket, buffer, wanted, &error, WAIT_UNTIL_BOUND_MS);
            if (received <= 0)
                break;
            text.append(buffer, static_cast<size_t>(received));
        }
        return text;
    }

    int32_t socket = -1;
};
