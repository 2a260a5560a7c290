#include "IndicatorRecorder.h"
#include "TelnetServer.h"

#include "SocketTestSupport.h"
#include "FunctionProcess.h"
#include "HostPostIndicator.h"
#include "ManualTimers.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SocketLayer.h"
#include "TimeBaseInterrupt.h"
#include "TimeOverSignal.h"
#include "TimerServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const std::string PROMPT("Kernora Test Application\n\r>", 27);


// A telnet client over the loopback address; a read waits at most 5 s.
struct Client : LoopbackClient
{
    explicit Client(uint16_t port) : LoopbackClient(port, 5000) {}
};

bool ProcessExists(const char* name)
{
    int32_t pid = 0;
    return OSUtil::Hunt(name, 0, &pid, nullptr);
}

// Waits until the server has ended its connection processes.
bool ConnectionIdle()
{
    return WaitUntil([] { return !ProcessExists("TelnetIn_0") && !ProcessExists("TelnetOut_0"); });
}

// A server on a free port of the loopback address whose accept poll the test drives.
class TelnetServerTest : public ::testing::Test
{
protected:
    void Start()
    {
        server = std::make_unique<TelnetServer>(0);
        ASSERT_TRUE(WaitUntil([&] { return server->getListenPort() != 0; }));
        port = server->getListenPort();
    }
    void TearDown() override { server.reset(); }

    // One expiry of the accept poll timer.
    void Poll() const { OSUtil::Send(new TimeOverSignal(0, nullptr, 500, 1), server->getPid()); }
    // A client that the next poll accepts and greets.
    std::unique_ptr<Client> Connect() const
    {
        auto client = std::make_unique<Client>(port);
        Poll();
        EXPECT_EQ(PROMPT, client->Read(PROMPT.size()));
        return client;
    }

    StoredSocketCommandLine commandLine{"prog /IPADDR 127.0.0.1"};
    IndicatorRecorder indicators;
    ManualTimers timers;
    std::unique_ptr<TelnetServer> server;
    uint16_t port = 0;
};
}  // namespace

TEST_F(TelnetServerTest, ListensPostsIndicator8AndPollsEvery500Ms)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !timers.Timers().empty(); }));
    auto calls = timers.Timers();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(500u, calls[0].timeMs);
    EXPECT_EQ(0u, calls[0].cookie);
    EXPECT_EQ(-1, calls[0].repetition);
    EXPECT_EQ(nullptr, calls[0].consumer);
    EXPECT_EQ((std::vector<std::pair<HostIndicator, int32_t>>{{HostIndicator::LAN_CONNECTION, 1}}), indicators.Posts());
    EXPECT_EQ(OSUtil::GetCurrentBlock(), OSUtil::GetBlockOfPid(server->getPid()));
    EXPECT_EQ("TelnetServer", OSUtil::GetProcessName(server->getPid()));
}

TEST_F(TelnetServerTest, ClientGetsThePromptFirstAndThenEachBlockBack)
{
    Start();
    Client client(port);
    // The waiting client wakes the server: it is greeted without a poll (the test's timers never expire).
    EXPECT_EQ(PROMPT, client.Read(PROMPT.size()));
    EXPECT_TRUE(client.Quiet(20));
    client.Send("abc");
    EXPECT_EQ("abc", client.Read(3));
    // The connection's two processes run in the server's block.
    int32_t input = 0;
    int32_t output = 0;
    ASSERT_TRUE(OSUtil::Hunt("TelnetIn_0", 0, &input, nullptr));
    ASSERT_TRUE(OSUtil::Hunt("TelnetOut_0", 0, &output, nullptr));
    EXPECT_EQ(OSUtil::GetBlockOfPid(server->getPid()), OSUtil::GetBlockOfPid(input));
    EXPECT_EQ(OSUtil::GetBlockOfPid(server->getPid()), OSUtil::GetBlockOfPid(output));
}

TEST_F(TelnetServerTest, LargeInputFromAClientThreadComesBackWholeAndInOrder)
{
    Start();
    auto client = Connect();
    std::string data;
    for (int i = 0; data.size() < 200000; ++i)
        data += std::to_string(i) + ",";
    std::thread sender([&] { client->Send(data); });
    EXPECT_EQ(data, client->Read(data.size()));
    sender.join();
}

// A client that floods the server with binary zeros and leaves while its echo is still on the way
// neither crashes nor blocks the server: the next client is greeted and echoed.
TEST_F(TelnetServerTest, AFloodOfZerosAndADisconnectMidSendLeaveTheServerServing)
{
    Start();
    {
        auto flooder = Connect();
        const std::string zeros(1 << 20, '\0');
        std::thread sender([&] { flooder->Send(zeros); });
        EXPECT_EQ(std::string(4096, '\0'), flooder->Read(4096));
        sender.join();
        flooder->Close();
    }
    ASSERT_TRUE(ConnectionIdle());
    auto next = Connect();
    next->Send("next");
    EXPECT_EQ("next", next->Read(4));
}

// A client that half-closes its connection still gets the echo of everything it sent, then the close.
TEST_F(TelnetServerTest, AHalfClosedClientGetsItsEchoBeforeTheClose)
{
    Start();
    auto client = Connect();
    std::string data;
    for (int i = 0; data.size() < 100000; ++i)
        data += std::to_string(i) + ";";
    client->Send(data);
    ASSERT_EQ(0, ::shutdown(client->socket, SHUT_WR));
    EXPECT_EQ(data, client->Read(data.size()));
    EXPECT_TRUE(client->ClosedByServer());
}

// A client that sends without reading is no longer read from once its echo backs up, so the server
// holds only a bounded part of it; nothing is lost: once the client reads, all of it comes back.
TEST_F(TelnetServerTest, AClientThatDoesNotReadIsNoLongerReadFromAndLosesNothing)
{
    constexpr size_t SENT_AT_MOST = 64u << 20;
    Start();
    auto client = Connect();
    std::string sent;
    std::string block(64 * 1024, '\0');
    // A second without room to send means the server has stopped reading.
    pollfd writable{client->socket, POLLOUT, 0};
    for (unsigned count = 0; sent.size() < SENT_AT_MOST && ::poll(&writable, 1, 1000) == 1; ++count)
    {
        std::memset(block.data(), 'a' + static_cast<int>(count % 26), block.size());
        const ssize_t accepted = ::send(client->socket, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (accepted <= 0)
            break;
        sent.append(block, 0, static_cast<size_t>(accepted));
    }
    EXPECT_LT(sent.size(), SENT_AT_MOST);
    EXPECT_EQ(sent, client->Read(sent.size()));
}

TEST_F(TelnetServerTest, SecondClientIsRefusedWhileTheFirstStaysConnected)
{
    Start();
    auto first = Connect();
    Client second(port);
    Poll();
    EXPECT_TRUE(second.ClosedByServer());
    first->Send("still here");
    EXPECT_EQ("still here", first->Read(10));
}

TEST_F(TelnetServerTest, AfterTheClientLeavesTheNextOneIsGreeted)
{
    Start();
    for (int round = 0; round < 3; ++round)
    {
        auto client = Connect();
        client->Send("x");
        EXPECT_EQ("x", client->Read(1)) << round;
        client->Close();
        ASSERT_TRUE(ConnectionIdle()) << round;
    }
}

// A client that connects while the previous one is still being ended waits for that end and is then
// greeted, without a poll (the test's timers never expire). The next client comes once the server has
// seen the close (its input process has ended), while the rest of the connection may still be ending: a
// client that comes before the server can know of the close is the second one and is refused.
TEST_F(TelnetServerTest, AClientComingRightAfterTheLastOneLeftIsGreeted)
{
    Start();
    for (int round = 0; round < 3; ++round)
    {
        auto client = Connect();
        client->Close();
        ASSERT_TRUE(WaitUntil([] { return !ProcessExists("TelnetIn_0"); }, "the end of the input process")) << round;
        Client next(port);
        EXPECT_EQ(PROMPT, next.Read(PROMPT.size())) << round;
        next.Close();
        ASSERT_TRUE(ConnectionIdle()) << round;
    }
}

TEST_F(TelnetServerTest, KillingTheServerEndsItsConnection)
{
    Start();
    auto client = Connect();
    server.reset();
    EXPECT_TRUE(client->ClosedByServer());
    EXPECT_FALSE(ProcessExists("TelnetServer"));
    EXPECT_FALSE(ProcessExists("TelnetIn_0"));
    EXPECT_FALSE(ProcessExists("TelnetOut_0"));
}

// The client sends far more than the connection holds and reads nothing: the output process blocks in
// its send with blocks queued behind it, and the kill must still end everything.
TEST_F(TelnetServerTest, KillingTheServerEndsAnOutputBlockedInASend)
{
    Start();
    auto client = Connect();
    std::string flood(16 << 20, 'f');
    std::thread sender([&] {
        int32_t error = 0;
        socketSend(client->socket, flood.data(), static_cast<int32_t>(flood.size()), &error);
    });
    ASSERT_FALSE(client->Quiet(5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.reset();
    // Ends the client's own send; the socket is closed once its sender has stopped.
    socketShutdown(client->socket);
    sender.join();
    client->Close();
    EXPECT_FALSE(ProcessExists("TelnetOut_0"));
}

// The connection's socket has one owner, the server, which closes it once, after both connection
// processes have ended. Descriptors that the program opens meanwhile (Linux gives a freed number out
// again at once) must never be closed by the ending connection.
TEST_F(TelnetServerTest, EndingAConnectionClosesNoDescriptorOfAnotherOwner)
{
    Start();
    auto client = Connect();
    std::atomic<bool> done{false};
    std::vector<int32_t> opened;
    std::thread opener([&] {
        while (!done.load() && opened.size() < 200)
        {
            int32_t socket = socketOpenTcp(0, LoopbackAddress(), false);
            if (socket >= 0)
                opened.push_back(socket);
            std::this_thread::yield();
        }
    });
    server.reset();
    done = true;
    opener.join();
    EXPECT_TRUE(client->ClosedByServer());
    std::set<int32_t> distinct(opened.begin(), opened.end());
    // A number handed out twice was closed behind its owner's back.
    EXPECT_EQ(opened.size(), distinct.size());
    for (int32_t socket : distinct)
    {
        EXPECT_GT(socketGetLocalPort(socket), 0) << socket;
        socketClose(socket);
    }
}

TEST_F(TelnetServerTest, BusyPortLeavesTheServerIdleWithATrace)
{
    int32_t busy = socketOpenTcp(0, LoopbackAddress(), false);
    ASSERT_GE(socketListen(busy, 5), 0);
    const uint16_t busyPort = static_cast<uint16_t>(socketGetLocalPort(busy));
    {
        TraceServerFixture trace;
        TraceTestBlock block("TelnetBusyPort");
        block.Run([&] { server = std::make_unique<TelnetServer>(busyPort); });
        const std::string expected = "TelnetServer: not listening on 127.0.0.1:" + std::to_string(busyPort) +
                                     ", socket error 48 (Address already in use)";
        EXPECT_TRUE(WaitUntil([&] {
            for (const std::string& line : block.Lines())
                if (line.find(expected) != std::string::npos)
                    return true;
            return false;
        }));
        EXPECT_EQ(0, server->getListenPort());
        EXPECT_TRUE(timers.Timers().empty());
        EXPECT_TRUE(indicators.Posts().empty());
        // Its poll, had it one, would find nothing to accept.
        Poll();
        server.reset();
    }
    socketClose(busy);
}

TEST(TelnetServerStartTest, NoCapOnTheCommandLineMeansNoServer)
{
    for (const char* commandLine : {"prog /NOCAP /IPADDR 127.0.0.1", "prog /IPADDR 127.0.0.1 /nocap"})
    {
        StoredSocketCommandLine stored(commandLine);
        EXPECT_EQ(nullptr, TelnetServer::CreateUnlessDisabled(0)) << commandLine;
        EXPECT_FALSE(ProcessExists("TelnetServer")) << commandLine;
    }
    StoredSocketCommandLine stored("prog /IPADDR 127.0.0.1");
    std::unique_ptr<TelnetServer> server = TelnetServer::CreateUnlessDisabled(0);
    ASSERT_NE(nullptr, server);
    EXPECT_TRUE(WaitUntil([&] { return server->getListenPort() != 0; }));
    EXPECT_EQ(23, TelnetServer::TELNET_PORT);
}

// The server's own poll (500 ms, shortened here), driven by the timer server, accepts each new client.
TEST(TelnetServerStartTest, OwnPollAcceptsEachNewClient)
{
    StoredSocketCommandLine commandLine("prog /IPADDR 127.0.0.1");
    TelnetServer::SetAcceptPoll(20);
    TimerServer timerServer("TimerServer", 18, 3000);
    timerServer.start();
    TimeBaseInterrupt beat;
    TimeBaseInterrupt::setTargetPid(timerServer.getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    {
        TelnetServer server(0);
        ASSERT_TRUE(WaitUntil([&] { return server.getListenPort() != 0; }));
        for (int round = 0; round < 2; ++round)
        {
            Client client(server.getListenPort());
            EXPECT_EQ(PROMPT, client.Read(PROMPT.size())) << round;
            client.Close();
            ASSERT_TRUE(ConnectionIdle()) << round;
        }
    }
    TelnetServer::SetAcceptPoll(TelnetServer::ACCEPT_POLL_MS);
    EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE));
    EXPECT_TRUE(OSUtil::KillProcess(timerServer.getPid(), OSUtil::WAIT_INFINITE));
}
