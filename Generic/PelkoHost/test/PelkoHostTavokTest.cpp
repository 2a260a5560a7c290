#include "ChildProcess.h"
#include "ResidentMemory.h"
#include "TavokPeer.h"
#include "TestAddress.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

// The command protocol of the whole program from outside: a controller on TCP port 9100. The program
// listens on an address of this test's own (127.0.0.x), so that tests running side by side never share
// the port.
namespace
{
using namespace std::string_literals;

const std::string ADDRESS = TestAddress(26);
const std::string READY_LINE = "Status: ";

TEST(PelkoHostTavokTest, AControllerIsAnsweredHeartbeatedReplacedAndDroppedWhenSilent)
{
    TestFolder root("PelkoHostTavok");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/AUTOSTART", "/IPADDR", ADDRESS});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();

    TavokPeer controller(ADDRESS);
    ASSERT_TRUE(controller.Connected());
    controller.Send(TAVOK_REDCARD);
    EXPECT_EQ("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02"s, controller.Unit());
    controller.SendUnit(0xF800, "\x11");
    EXPECT_EQ("\x00\x13\xF8\x00\x11TAVOK B.02.00\x00"s, controller.Answer());
    controller.SendUnit(0xF800, "\xC8");
    EXPECT_EQ("\x00\x08\xF8\x00\x0E\x00\x02\xC8"s, controller.Answer());

    // Left alone, the controller hears the heartbeat on its config socket.
    EXPECT_TRUE(controller.WaitFor("\x00\x07\xFF\xFF\xF8\x00\x00"s));

    host.Type("call LanConList()");
    EXPECT_TRUE(host.WaitForErrorText("Node, Socket, Peer-Addr, Peer-Port\n")) << host.ErrorOutput();
    // Each dynamic core has a command handler; the controllers are those of the first one's stack, which
    // holds the LAN transport, so the list is asked in that core's block (the fourth of the program).
    host.Type("bshell 4");
    host.Type("ton");
    host.Type("call TavokControllers()");
    EXPECT_TRUE(host.WaitForErrorText(", Source 1, Node 0, Sockets 3, Timeout 100, ")) << host.ErrorOutput();

    // A second connection request on the same connection gives a new controller with new sockets.
    controller.Send(TAVOK_REDCARD);
    EXPECT_TRUE(controller.WaitFor("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x03\xF8\x04\xF8\x05"s));
    controller.SendUnit(0xF803, "\x11");
    EXPECT_EQ("\x00\x13\xF8\x03\x11TAVOK B.02.00\x00"s, controller.Answer());

    // With a time-out of one second, a silent controller is dropped and its connection closed.
    controller.SendUnit(0xF803, "\x10\x00\x01"s);
    EXPECT_EQ("\x00\x07\xF8\x03\x10\x00\x01"s, controller.Answer());
    EXPECT_TRUE(controller.ClosedByModule());

    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd());
}

// A controller that sends connection requests and grants without ever reading what they bring back
// finds the module no longer reading it once its answers wait: the module's memory stays bounded, and
// another controller is answered meanwhile and after.
TEST(PelkoHostTavokTest, AControllerThatSendsWithoutReadingLeavesTheMemoryBoundedAndOthersAnswered)
{
    constexpr size_t SENT_AT_MOST = 8 * 1024 * 1024;
    // A stall this long means the module has stopped reading.
    constexpr int STALL_MS = 2000;
    constexpr int SMALL_RECEIVE_BUFFER = 4096;
    const std::string address = TestAddress(241);
    TestFolder root("PelkoHostTavok");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/AUTOSTART", "/IPADDR", address},
                      MemoryMeasureEnvironment());
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    const size_t before = ResidentMegabytes(host.Pid());
    // A controller's connection request is answered with its three control sockets (their numbers are
    // the next free ones), and its config socket answers the version request.
    const auto answered = [](const TavokPeer& controller) {
        controller.Send(TAVOK_REDCARD);
        const std::string sockets = controller.Unit();
        ASSERT_EQ(12u, sockets.size());
        EXPECT_EQ("\x00\x0C\xFF\xFF\xFF\xFF"s, sockets.substr(0, 6));
        const std::string config = sockets.substr(6, 2);
        controller.SendUnit(static_cast<uint16_t>(static_cast<uint8_t>(config[0]) << 8 | static_cast<uint8_t>(config[1])),
                            "\x11");
        EXPECT_EQ("\x00\x13"s + config + "\x11TAVOK B.02.00\x00"s, controller.Answer());
    };
    {
        TavokPeer flooder(address, SMALL_RECEIVE_BUFFER);
        ASSERT_TRUE(flooder.Connected());
        std::string requests;
        for (int i = 0; i < 4096; ++i)
            requests += TAVOK_REDCARD + TavokGrant(0xF800);
        const size_t sent = FloodWithoutReading(flooder.Descriptor(), requests, SENT_AT_MOST, STALL_MS);
        EXPECT_LT(ResidentMegabytes(host.Pid()), before + GROWTH_LIMIT_MB) << sent << " bytes sent";
        TavokPeer other(address);
        ASSERT_TRUE(other.Connected());
        answered(other);
    }
    TavokPeer next(address);
    ASSERT_TRUE(next.Connected());
    answered(next);
    EXPECT_LT(ResidentMegabytes(host.Pid()), before + GROWTH_LIMIT_MB);
    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd());
}

TEST(PelkoHostTavokTest, WithNocapNothingListensOnPort9100)
{
    TestFolder root("PelkoHostTavok");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/AUTOSTART", "/NOCAP", "/IPADDR", TestAddress(27)});
    ASSERT_TRUE(host.WaitForOutputLine(READY_LINE)) << host.Output() << host.ErrorOutput();
    EXPECT_FALSE(TavokPeer(TestAddress(27)).Connected());
    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd());
}
}  // namespace
