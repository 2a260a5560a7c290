#include "CmdLineParams.h"
#include "LanToTavok.h"
#include "SocketLayer.h"
#include "TavokStack.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

// A controller on the loopback address that speaks in whole units.
class Controller
{
public:
    explicit Controller(uint16_t port)
    {
        IpAddress loopback = 0;
        const unsigned char bytes[4] = {127, 0, 0, 1};
        std::memcpy(&loopback, bytes, sizeof loopback);
        socket = socketConnect(loopback, port);
        EXPECT_GE(socket, 0);
    }
    ~Controller()
    {
        if (socket >= 0)
            socketClose(socket);
    }
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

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
            if (unit.compare(2, 2, "\xFF\xFF"s) != 0)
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

// The first stack of a program without "/NOCAP", its LAN transport on a free port.
struct TavokStackLanTest : testing::Test
{
    TavokStackLanTest() : previous(GetCmdLineParams())
    {
        SetCmdLineParams("PelkoHost /AUTOSTART");
        TavokStack::markProgramStart();
        LanToTavok::SetPort(0);
    }
    ~TavokStackLanTest() override
    {
        LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
        SetCmdLineParams(previous.c_str());
    }

    std::string previous;
};

TEST_F(TavokStackLanTest, AControllerConnectsOverTcpAndIsAnswered)
{
    TavokStack stack;
    stack.startProcesses(-1);
    stack.activate();
    ASSERT_TRUE(WaitUntil([&] { return stack.lanPort() != 0; }));
    Controller controller(stack.lanPort());
    controller.Send("\x00\x06\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.ReadUnit());

    // Each answer waits for a trigger of the controller on its config socket.
    const std::string grant = "\x00\x07\xFF\xFF\xF8\x00\x01"s;
    controller.Send(grant + "\x00\x05\xF8\x00\x11"s);
    EXPECT_EQ("\x00\x13\xF8\x00\x11TAVOK B.02.00\x00"s, controller.ReadAnswer());
    controller.Send(grant + "\x00\x05\xF8\x00\xC8"s);
    EXPECT_EQ("\x00\x08\xF8\x00\x0E\x00\x02\xC8"s, controller.ReadAnswer());
    // The module grants the controller one trigger for each request it has consumed (heartbeats aside).
    EXPECT_EQ(2, std::count(controller.flowFrames.begin(), controller.flowFrames.end(), grant));
}

TEST_F(TavokStackLanTest, WithNocapNothingListens)
{
    SetCmdLineParams("PelkoHost /nocap");
    TavokStack::markProgramStart();
    TavokStack stack;
    stack.startProcesses(-1);
    EXPECT_EQ(0, stack.lanPort());
    EXPECT_EQ(-1, LanToTavok::transportPid());
}
}  // namespace
