// The bus between separate programs: the hub and firmware stand-ins with one bus node each, every test
// on a pipe of its own.
#include "ChildProcess.h"
#include "LanTestClient.h"
#include "PipePath.h"
#include "SeqPacketSocket.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace
{
std::string PipeName(const std::string& test)
{
    return "EndToEnd-" + std::to_string(getpid()) + "-" + test;
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::unique_ptr<ChildProcess> StartHub(const std::string& pipe)
{
    auto hub = std::make_unique<ChildProcess>(VELTO_HUB, std::vector<std::string>{"/PIPE", pipe});
    EXPECT_TRUE(hub->WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), 15000));
    return hub;
}

// Ends the hub as a user does, so that it removes its socket file.
void StopHub(std::unique_ptr<ChildProcess>& hub)
{
    hub->Signal(SIGTERM);
    EXPECT_NE(-1, hub->WaitForEnd(5000));
    hub.reset();
}

// A stand-in with its root folder "node<index>" in the test's folder, which outlives it.
std::unique_ptr<ChildProcess> StartNode(const TestFolder& roots, const std::string& pipe, int index,
                                        const std::vector<std::string>& more = {})
{
    const std::string root = roots.Path() + "/node" + std::to_string(index);
    std::filesystem::create_directories(root);
    std::vector<std::string> arguments{"/ROOTDIR", root, "/PIPE", pipe, "/TYPE", "G1234A",
                                       "/SERIAL", "DEAAB1234" + std::to_string(index)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return std::make_unique<ChildProcess>(VELTO_BUS_NODE, arguments);
}

// The node number after the last "connected" line; -1 while there is none.
int NodeNumber(const ChildProcess& node)
{
    std::smatch match;
    std::string text = node.Output();
    int number = -1;
    const std::regex connected("connected ([0-9]+)\n");
    for (std::sregex_iterator it(text.begin(), text.end(), connected), end; it != end; ++it)
        number = std::stoi((*it)[1]);
    return number;
}

bool WaitForNumber(ChildProcess& node)
{
    for (int round = 0; round < 200 && NodeNumber(node) < 0; ++round)
        node.WaitForOutputLine("never", 100);
    return NodeNumber(node) >= 0;
}

// The port of a node's LAN transport from its line "lan PORT"; 0 when it does not come.
uint16_t LanPort(ChildProcess& node)
{
    const std::regex lan("lan ([0-9]+)\n");
    std::smatch match;
    for (int round = 0; round < 200; ++round)
    {
        const std::string text = node.Output();
        if (std::regex_search(text, match, lan))
            return static_cast<uint16_t>(std::stoi(match[1]));
        node.WaitForOutputLine("never", 100);
    }
    return 0;
}
} // namespace

TEST(VeltoHubEndToEnd, TheHubRefusesASecondHubReplacesAStaleFileAndCleansUp)
{
    const std::string pipe = PipeName("hub");
    const std::string path = PipePath(pipe);
    // A socket file that nobody serves.
    {
        SeqPacketSocket stale = SeqPacketSocket::Listen(path);
        ASSERT_TRUE(stale.IsValid());
    }
    ASSERT_TRUE(PathExists(path));
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    ChildProcess second(VELTO_HUB, {"/PIPE", pipe});
    const int status = second.WaitForEnd(5000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_NE(std::string::npos, second.ErrorOutput().find("another hub answers on " + path));
    // The end of its input does not end the hub; SIGTERM does, and the file goes with it.
    hub->CloseInput();
    EXPECT_EQ(-1, hub->WaitForEnd(300));
    hub->Signal(SIGTERM);
    const int hubStatus = hub->WaitForEnd(5000);
    ASSERT_TRUE(WIFEXITED(hubStatus));
    EXPECT_EQ(0, WEXITSTATUS(hubStatus));
    EXPECT_FALSE(PathExists(path));
}

TEST(VeltoHubEndToEnd, ThreeNodesNumberThemselvesExchangeATransferAndSeeOneGoAndReturn)
{
    const std::string pipe = PipeName("nodes");
    const TestFolder roots("VeltoHubEndToEnd");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    std::unique_ptr<ChildProcess> nodes[3];
    for (int i = 0; i < 3; ++i)
    {
        nodes[i] = StartNode(roots, pipe, i);
        ASSERT_TRUE(WaitForNumber(*nodes[i])) << i << ": " << nodes[i]->Output();
    }
    int numbers[3];
    for (int i = 0; i < 3; ++i)
        numbers[i] = NodeNumber(*nodes[i]);
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_NE(numbers[1], numbers[2]);
    EXPECT_NE(numbers[0], numbers[2]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (i == j)
                continue;
            EXPECT_TRUE(nodes[i]->WaitForOutputLine(
                "node " + std::to_string(numbers[j]) + " G1234A:DEAAB1234" + std::to_string(j), 15000))
                << i << " sees " << j << ": " << nodes[i]->Output();
        }

    // A block of 300 bytes from the first to the second arrives whole, and only there.
    nodes[0]->Type("send " + std::to_string(numbers[1]) + " 300");
    EXPECT_TRUE(nodes[1]->WaitForOutputLine("received 300 from " + std::to_string(numbers[0]) + " OK", 15000))
        << nodes[1]->Output();
    EXPECT_EQ(std::string::npos, nodes[2]->Output().find("received"));

    // The third is killed: the others drop it after five life ticks, and see it again when it returns.
    nodes[2].reset();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(nodes[i]->WaitForOutputLine("gone " + std::to_string(numbers[2]), 15000)) << nodes[i]->Output();
    nodes[2] = StartNode(roots, pipe, 2);
    ASSERT_TRUE(WaitForNumber(*nodes[2]));
    const std::string back = "node " + std::to_string(NodeNumber(*nodes[2])) + " G1234A:DEAAB12342";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(nodes[i]->WaitForOutputLine(back, 15000)) << nodes[i]->Output();
    StopHub(hub);
}

TEST(VeltoHubEndToEnd, WhenTheHubRestartsTheNodesGoOfflineAndComeBackOnline)
{
    const std::string pipe = PipeName("restart");
    const TestFolder roots("VeltoHubEndToEnd");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    std::unique_ptr<ChildProcess> nodes[2] = {StartNode(roots, pipe, 0), StartNode(roots, pipe, 1)};
    for (auto& node : nodes)
        ASSERT_TRUE(WaitForNumber(*node)) << node->Output();
    StopHub(hub);
    for (auto& node : nodes)
        EXPECT_TRUE(node->WaitForOutputLine("disconnected", 15000)) << node->Output();
    const size_t seen[2] = {nodes[0]->Output().size(), nodes[1]->Output().size()};
    hub = StartHub(pipe);
    for (int i = 0; i < 2; ++i)
    {
        // A new "connected" line after the disconnection.
        bool again = false;
        for (int round = 0; round < 200 && !again; ++round)
        {
            nodes[i]->WaitForOutputLine("never", 100);
            again = nodes[i]->Output().find("connected ", seen[i]) != std::string::npos;
        }
        EXPECT_TRUE(again) << nodes[i]->Output();
    }
    StopHub(hub);
}

TEST(VeltoHubEndToEnd, ALanClientHearsTheBusThroughTheFirstNodeAndReachesTheSecond)
{
    const std::string pipe = PipeName("lan");
    const TestFolder roots("VeltoHubEndToEnd");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    std::unique_ptr<ChildProcess> first = StartNode(roots, pipe, 0, {"/LAN"});
    std::unique_ptr<ChildProcess> second = StartNode(roots, pipe, 1);
    ASSERT_TRUE(WaitForNumber(*first)) << first->Output();
    ASSERT_TRUE(WaitForNumber(*second)) << second->Output();
    const uint16_t port = LanPort(*first);
    ASSERT_NE(0, port) << first->Output();
    LanTestClient client(port);
    ASSERT_TRUE(client.Connected());

    // Accepted at the next poll: every node then starts its network management again, so the second
    // node's alive message comes through the pipe and the first node to the client.
    VeltoMessage alive;
    VeltoMsgBuild(alive, 0, true, static_cast<uint32_t>(NodeNumber(*second)), VELTO_NO_DESTINATION);
    bool heard = false;
    uint8_t wire[10];
    for (int count = 0; count < 10000 && !heard && client.Read(wire); ++count)
        heard = VeltoPipeCtrl::Decode(wire).descriptor == alive.descriptor;
    EXPECT_TRUE(heard);

    // A message of the client to every node goes through the first node and the hub to the second.
    VeltoMessage toAll;
    VeltoMsgBuild(toAll, 9, false, 20, VELTO_NO_DESTINATION);
    for (uint32_t i = 0; i < 8; ++i)
        toAll.data[i] = static_cast<uint8_t>(i * 7 + 8);
    client.SendMessage(toAll);
    EXPECT_TRUE(second->WaitForOutputLine("received 8 from 20 OK", 15000)) << second->Output();
    StopHub(hub);
}

// A client that connects with a tiny receive buffer and never reads holds nobody up: two nodes go on
// exchanging transfers through the hub, the hub drops the silent client once its queue is full and
// says so, and a node that connects afterwards gets its number and a transfer.
TEST(VeltoHubEndToEnd, AClientThatNeverReadsIsDroppedAndHoldsUpNeitherTheOthersNorNewClients)
{
    // Each round trip is at least two messages, each of them for the silent client too: far more than
    // its socket and the hub's queue for it (4096 messages) hold.
    constexpr int PINGS = 5000;
    const std::string pipe = PipeName("silent");
    const TestFolder roots("VeltoHubEndToEnd");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    std::unique_ptr<ChildProcess> pinger = StartNode(roots, pipe, 0, {"/QUIET"});
    ASSERT_TRUE(WaitForNumber(*pinger)) << pinger->Output();
    std::unique_ptr<ChildProcess> echo = StartNode(roots, pipe, 1, {"/ECHO"});
    ASSERT_TRUE(WaitForNumber(*echo)) << echo->Output();
    const std::string echoNumber = std::to_string(NodeNumber(*echo));
    ASSERT_TRUE(pinger->WaitForOutputLine("node " + echoNumber + " G1234A:DEAAB12341", 15000)) << pinger->Output();

    const int silent = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    const int tiny = 1;
    ::setsockopt(silent, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = PipePath(pipe);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(0, ::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address));

    // The ping line comes when the last answer has come, or when one has not come for 5 s.
    pinger->Type("ping " + echoNumber + " " + std::to_string(PINGS) + " 7");
    EXPECT_TRUE(pinger->WaitForOutputText("ping " + std::to_string(PINGS) + " ", 120000)) << pinger->Output();
    EXPECT_TRUE(hub->WaitForOutputLine("VeltoHub: client 3 dropped: it has taken none of the last 4096 messages", 15000))
        << hub->Output();

    // The silent client is still connected: a new node is served all the same.
    std::unique_ptr<ChildProcess> late = StartNode(roots, pipe, 2);
    ASSERT_TRUE(WaitForNumber(*late)) << late->Output();
    const std::string lateNumber = std::to_string(NodeNumber(*late));
    ASSERT_TRUE(pinger->WaitForOutputLine("node " + lateNumber + " G1234A:DEAAB12342", 15000)) << pinger->Output();
    pinger->Type("send " + lateNumber + " 300");
    EXPECT_TRUE(late->WaitForOutputLine("received 300 from " + std::to_string(NodeNumber(*pinger)) + " OK", 15000))
        << late->Output();
    ::close(silent);
    StopHub(hub);
}
