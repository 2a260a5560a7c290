#include "ChildProcess.h"
#include "TestAddress.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// The command protocol of the whole program from outside: a controller on TCP port 9100. The program
// listens on an address of this test's own (127.0.0.x), so that tests running side by side never share
// the port.
namespace
{
using namespace std::string_literals;

const std::string ADDRESS = TestAddress(26);
constexpr uint16_t TAVOK_PORT = 9100;
const std::string READY_LINE = "Status: ";

// A controller's connection that reads whole units.
class TavokPeer
{
public:
    TavokPeer() : socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(TAVOK_PORT);
        peer.sin_addr.s_addr = inet_addr(ADDRESS.c_str());
        connected = socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        timeval timeout{RECEIVE_WAIT_SECONDS, 0};
        if (connected)
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~TavokPeer()
    {
        if (socket >= 0)
            ::close(socket);
    }
    TavokPeer(const TavokPeer&) = delete;
    TavokPeer& operator=(const TavokPeer&) = delete;

    bool Connected() const { return connected; }
    void Send(const std::string& bytes) const
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    }
    // The next unit, head included; empty when the connection ends or nothing comes in time.
    std::string Unit() const
    {
        const std::string head = Receive(4);
        if (head.size() < 4)
            return "";
        const size_t length = static_cast<uint8_t>(head[0]) << 8 | static_cast<uint8_t>(head[1]);
        return length <= 4 ? head : head + Receive(length - 4);
    }
    // The next unit that is not a flow-control frame.
    std::string Answer() const
    {
        for (std::string unit = Unit(); !unit.empty(); unit = Unit())
        {
            if (unit.compare(2, 2, "\xFF\xFF"s) != 0)
                return unit;
        }
        return "";
    }
    // Waits for the next unit that is the given one; false when the connection ends or nothing comes
    // in time.
    bool WaitFor(const std::string& wanted) const
    {
        for (std::string unit = Unit(); !unit.empty(); unit = Unit())
        {
            if (unit == wanted)
                return true;
        }
        return false;
    }

    // Whether the module ends the connection before the receive wait passes (reading what comes
    // before).
    bool ClosedByModule() const
    {
        char buffer[256];
        ssize_t received = 0;
        while (connected && (received = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
        {
        }
        return connected && received == 0;
    }

private:
    static constexpr int RECEIVE_WAIT_SECONDS = 10;

    std::string Receive(size_t count) const
    {
        std::string text;
        char buffer[256];
        ssize_t received = 0;
        while (connected && text.size() < count &&
               (received = ::recv(socket, buffer, std::min(sizeof buffer, count - text.size()), 0)) > 0)
            text.append(buffer, static_cast<size_t>(received));
        return text;
    }

    int socket;
    bool connected = false;
};

const std::string REDCARD = "\x00\x06\xFF\xFF\xFF\xFF"s;

// One trigger for the module's answers on a config socket.
std::string Grant(uint16_t socket)
{
    return "\x00\x07\xFF\xFF"s + static_cast<char>(socket >> 8) + static_cast<char>(socket & 0xFF) + "\x01"s;
}

TEST(PelkoHostTavokTest, AControllerIsAnsweredHeartbeatedReplacedAndDroppedWhenSilent)
{
    TestFolder root("PelkoHostTavok");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/AUTOSTART", "/IPADDR", ADDRESS});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();

    TavokPeer controller;
    ASSERT_TRUE(controller.Connected());
    controller.Send(REDCARD);
    EXPECT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.Unit());
    controller.Send(Grant(0xF800) + "\x00\x05\xF8\x00\x11"s);
    EXPECT_EQ("\x00\x13\xF8\x00\x11TAVOK B.02.00\x00"s, controller.Answer());
    controller.Send(Grant(0xF800) + "\x00\x05\xF8\x00\xC8"s);
    EXPECT_EQ("\x00\x08\xF8\x00\x0E\x00\x02\xC8"s, controller.Answer());

    // Left alone, the controller hears the heartbeat on its config socket.
    EXPECT_TRUE(controller.WaitFor("\x00\x07\xFF\xFF\xF8\x00\x00"s));

    host.Type("call LanConList()");
    EXPECT_TRUE(host.WaitForErrorText("Node, Socket, Peer-Addr, Peer-Port\n")) << host.ErrorOutput();
    // Each core has a command handler now; the controllers are those of the static core's stack, so the
    // list is asked in the static core's block (the third block of the program).
    host.Type("bshell 3");
    host.Type("ton");
    host.Type("call TavokControllers()");
    EXPECT_TRUE(host.WaitForErrorText(", Source 1, Node 0, Sockets 3, Timeout 100, ")) << host.ErrorOutput();

    // A second connection request on the same connection gives a new controller with new sockets.
    controller.Send(REDCARD);
    EXPECT_TRUE(controller.WaitFor("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x03\xF8\x04\xF8\x05"s));
    controller.Send(Grant(0xF803) + "\x00\x05\xF8\x03\x11"s);
    EXPECT_EQ("\x00\x13\xF8\x03\x11TAVOK B.02.00\x00"s, controller.Answer());

    // With a time-out of one second, a silent controller is dropped and its connection closed.
    controller.Send(Grant(0xF803) + "\x00\x07\xF8\x03\x10\x00\x01"s);
    EXPECT_EQ("\x00\x07\xF8\x03\x10\x00\x01"s, controller.Answer());
    EXPECT_TRUE(controller.ClosedByModule());

    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd());
}

TEST(PelkoHostTavokTest, WithNocapNothingListensOnPort9100)
{
    TestFolder root("PelkoHostTavok");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/AUTOSTART", "/NOCAP", "/IPADDR", TestAddress(27)});
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(TAVOK_PORT);
    peer.sin_addr.s_addr = inet_addr(TestAddress(27).c_str());
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(0, ::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer));
    ::close(socket);
    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd());
}
}  // namespace
