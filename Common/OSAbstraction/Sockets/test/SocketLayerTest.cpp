#include "SocketLayer.h"

#include "SocketTestSupport.h"
#include "FunctionProcess.h"
#include "OSUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace
{
size_t OpenDescriptorCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A listening socket on a free port of the loopback address, closed at the end.
class Listener
{
public:
    explicit Listener(bool blocking = false) : socket(socketOpenTcp(0, LoopbackAddress(), blocking))
    {
        EXPECT_GE(socket, 0);
        EXPECT_GE(socketListen(socket, 5), 0);
        port = static_cast<uint16_t>(socketGetLocalPort(socket));
    }
    ~Listener()
    {
        if (socket >= 0)
            socketClose(socket);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int32_t socket;
    uint16_t port = 0;
};

// A client connected to the listener and the socket that accepted it (blocking), both closed at the end.
class Connection
{
public:
    explicit Connection(Listener& listener) : client(socketConnect(LoopbackAddress(), listener.port))
    {
        EXPECT_GE(client, 0);
        bool timedOut = true;
        int32_t error = -1;
        server = socketAcceptTimed(listener.socket, 5000, &timedOut, &peerAddress, &peerPort, &error, true);
        EXPECT_GE(server, 0);
        EXPECT_FALSE(timedOut);
    }
    ~Connection()
    {
        for (int32_t socket : {client, server})
            if (socket >= 0)
                socketClose(socket);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int32_t client;
    int32_t server = -1;
    IpAddress peerAddress = 0;
    uint16_t peerPort = 0;
};
}  // namespace

TEST(SocketLayerTest, AddressTextIsTheFourBytesInMemoryOrder)
{
    const struct
    {
        IpAddress address;
        const char* text;
    } cases[] = {
        {AddressOfBytes(192, 168, 0, 5), "192.168.0.5"},
        {0, "0.0.0.0"},
        {IP_ADDRESS_NONE, "255.255.255.255"},
        {AddressOfBytes(10, 0, 100, 9), "10.0.100.9"},
    };
    for (const auto& c : cases)
    {
        char buffer[IP_ADDRESS_TEXT_SIZE];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(buffer, ipAddressToString(buffer, c.address));
        EXPECT_STREQ(c.text, buffer);
    }
}

TEST(SocketLayerTest, ConfiguredAddressComesFromTheCommandLine)
{
    const struct
    {
        const char* commandLine;
        IpAddress expected;
    } cases[] = {
        {"", 0},
        {"prog /SERIAL 12", 0},
        {"prog /IPADDR 10.1.2.3", AddressOfBytes(10, 1, 2, 3)},
        {"prog /ipaddr 10.1.2.3", AddressOfBytes(10, 1, 2, 3)},
        {"prog /IPADDR not.an.address", IP_ADDRESS_NONE},
        {"prog /HOSTNAME 127.0.0.1", LoopbackAddress()},
        // "/IPADDR" wins over "/HOSTNAME".
        {"prog /HOSTNAME 127.0.0.1 /IPADDR 10.9.8.7", AddressOfBytes(10, 9, 8, 7)},
        // An option without a value is no setting.
        {"prog /IPADDR", 0},
        {"prog /HOSTNAME", 0},
    };
    for (const auto& c : cases)
    {
        StoredSocketCommandLine commandLine(c.commandLine);
        EXPECT_EQ(c.expected, getConfiguredIpAddress()) << c.commandLine;
    }
    StoredSocketCommandLine named("prog /HOSTNAME localhost");
    IpAddress local = getConfiguredIpAddress();
    EXPECT_EQ(127, reinterpret_cast<const unsigned char*>(&local)[0]);
}

// The servers listen on the loopback address unless the command line names an address.
TEST(SocketLayerTest, ServerAddressIsTheLoopbackUnlessTheCommandLineNamesOne)
{
    const struct
    {
        const char* commandLine;
        IpAddress expected;
    } cases[] = {
        {"", LoopbackAddress()},
        {"prog /SERIAL 12", LoopbackAddress()},
        {"prog /IPADDR 10.1.2.3", AddressOfBytes(10, 1, 2, 3)},
        // Every address, asked for in so many words.
        {"prog /IPADDR 0.0.0.0", 0},
        {"prog /HOSTNAME 127.0.0.1", LoopbackAddress()},
        {"prog /IPADDR", LoopbackAddress()},
    };
    for (const auto& c : cases)
    {
        StoredSocketCommandLine commandLine(c.commandLine);
        EXPECT_EQ(c.expected, getServerIpAddress()) << c.commandLine;
    }
}

TEST(SocketLayerTest, ErrorTextNamesTheHostError)
{
    EXPECT_STREQ("Address already in use", socketErrorText(48));
    EXPECT_STREQ("Permission denied", socketErrorText(13));
    EXPECT_STREQ("Resource temporarily unavailable", socketErrorText(35));
    EXPECT_STREQ("Connection refused", socketErrorText(61));
}

TEST(SocketLayerTest, LoopbackConnectionCarriesBytesBothWays)
{
    Listener listener;
    Connection connection(listener);
    EXPECT_EQ(LoopbackAddress(), connection.peerAddress);
    EXPECT_EQ(socketGetLocalPort(connection.client), connection.peerPort);
    int32_t error = -1;
    EXPECT_EQ(3, socketSend(connection.client, "abc", 3, &error));
    char buffer[16] = {};
    EXPECT_EQ(3, socketReceive(connection.server, buffer, sizeof buffer, &error));
    EXPECT_EQ("abc", std::string(buffer, 3));
    EXPECT_EQ(2, socketSend(connection.server, "ok", 2, &error));
    EXPECT_EQ(2, socketReceiveTimed(connection.client, buffer, sizeof buffer, &error, 5000));
    EXPECT_EQ("ok", std::string(buffer, 2));
}

TEST(SocketLayerTest, AcceptHonoursItsBlockingFlagAndAnswersWouldBlockWithoutClient)
{
    Listener listener;
    int32_t error = 0;
    IpAddress address = 1;
    uint16_t port = 1;
    EXPECT_EQ(-1, socketAccept(listener.socket, &address, &port, &error, true));
    EXPECT_EQ(35, error);
    for (bool blocking : {true, false})
    {
        int32_t client = socketConnect(LoopbackAddress(), listener.port);
        ASSERT_GE(client, 0);
        ASSERT_EQ(1, socketSelectRead(listener.socket, 5000));
        int32_t accepted = socketAccept(listener.socket, &address, &port, &error, blocking);
        ASSERT_GE(accepted, 0);
        char buffer[4];
        int32_t received = socketReceiveTimed(accepted, buffer, sizeof buffer, &error, 0);
        EXPECT_EQ(0, received);
        if (!blocking)
        {
            // Without the wait, a non-blocking receive answers would-block at once.
            EXPECT_EQ(-1, socketReceive(accepted, buffer, sizeof buffer, &error));
            EXPECT_EQ(35, error);
        }
        socketClose(accepted);
        socketClose(client);
    }
}

TEST(SocketLayerTest, TimedAcceptReportsTimeOutFailureAndSuccessApart)
{
    Listener listener;
    bool timedOut = false;
    int32_t error = -1;
    for (int32_t timeout : {0, 30})
    {
        EXPECT_EQ(-1, socketAcceptTimed(listener.socket, timeout, &timedOut, nullptr, nullptr, &error, true));
        EXPECT_TRUE(timedOut) << timeout;
        EXPECT_EQ(0, error) << timeout;
    }
    // A failing wait: -1 with the wait's error number, not a time-out.
    EXPECT_EQ(-1, socketAcceptTimed(-1, 30, &timedOut, nullptr, nullptr, &error, true));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(9, error);
    Connection connection(listener);
    EXPECT_GE(connection.server, 0);
}

TEST(SocketLayerTest, PeerCloseAndResetEndAReceive)
{
    Listener listener;
    {
        Connection connection(listener);
        socketClose(connection.client);
        connection.client = -1;
        char buffer[8];
        int32_t error = -1;
        EXPECT_EQ(0, socketReceive(connection.server, buffer, sizeof buffer, &error));
        EXPECT_EQ(0, error);
        // A send to the gone peer fails at the latest on the second attempt, without ending the program.
        int32_t sent = 0;
        for (int attempt = 0; attempt < 3 && sent >= 0; ++attempt)
            sent = socketSend(connection.server, "data", 4, &error);
        EXPECT_LT(sent, 0);
        EXPECT_TRUE(error == 32 || error == 54) << error;
    }
    {
        Connection connection(listener);
        // A client that closes with bytes unread resets the connection.
        char buffer[8];
        int32_t error = -1;
        socketSend(connection.server, "yz", 2, &error);
        ASSERT_EQ(1, socketSelectRead(connection.client, 5000));
        socketClose(connection.client);
        connection.client = -1;
        EXPECT_EQ(-1, socketReceive(connection.server, buffer, sizeof buffer, &error));
        EXPECT_EQ(54, error);
    }
}

TEST(SocketLayerTest, TimedReceiveAnswersZeroWhenNothingArrives)
{
    Listener listener;
    Connection connection(listener);
    char buffer[8];
    int32_t error = -1;
    EXPECT_EQ(0, socketReceiveTimed(connection.server, buffer, sizeof buffer, &error, 20));
    EXPECT_EQ(60, error);
    EXPECT_EQ(0, socketSelectRead(connection.server, 0));
    // Without a time-out the receive waits for the bytes.
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        socketSend(connection.client, "late", 4, nullptr);
    });
    EXPECT_EQ(4, socketReceiveTimed(connection.server, buffer, sizeof buffer, &error, -1));
    sender.join();
}

TEST(SocketLayerTest, WaitLongerThanASecondKeepsItsMilliseconds)
{
    Listener listener;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, socketSelectRead(listener.socket, 1050));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1050));
}

TEST(SocketLayerTest, FailuresLeaveNoDescriptorOpen)
{
    Listener listener;
    size_t before = OpenDescriptorCount();
    // The port is taken: the socket made for it is closed again.
    EXPECT_EQ(-1, socketOpenTcp(listener.port, LoopbackAddress(), true));
    EXPECT_EQ(48, socketLastError());
    // Nobody listens on a port that was free a moment ago.
    int32_t probe = socketOpenTcp(0, LoopbackAddress(), true);
    uint16_t closedPort = static_cast<uint16_t>(socketGetLocalPort(probe));
    socketClose(probe);
    EXPECT_EQ(-1, socketConnect(LoopbackAddress(), closedPort));
    EXPECT_EQ(61, socketLastError());
    EXPECT_EQ(before, OpenDescriptorCount());
    EXPECT_EQ(9, socketClose(-1));
    EXPECT_EQ(9, socketShutdown(-1));
    EXPECT_EQ(-1, socketSetBlocking(-1, true));
    EXPECT_EQ(-1, socketSetKeepAlive(-1));
    EXPECT_EQ(-1, socketSetNoDelay(-1, true));
    EXPECT_EQ(-1, socketSetReceiveTimeout(-1, 10));
    EXPECT_EQ(-1, socketSetSendTimeout(-1, 10));
}

TEST(SocketLayerTest, ListeningPortCanBeTakenAgainAtOnce)
{
    uint16_t port = 0;
    {
        Listener listener;
        port = listener.port;
        Connection connection(listener);
        // The accepting side closes first: its end of the connection lingers on the port.
        socketClose(connection.server);
        connection.server = -1;
    }
    int32_t again = socketOpenTcp(port, LoopbackAddress(), false);
    EXPECT_GE(again, 0);
    EXPECT_GE(socketListen(again, 5), 0);
    socketClose(again);
}

TEST(SocketLayerTest, OptionsCanBeSetOnAConnectedSocket)
{
    Listener listener;
    Connection connection(listener);
    EXPECT_EQ(0, socketSetKeepAlive(connection.server));
    int keepAlive = 0;
    socklen_t size = sizeof keepAlive;
    ASSERT_EQ(0, getsockopt(connection.server, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size));
    EXPECT_EQ(1, keepAlive);
    EXPECT_EQ(0, socketSetNoDelay(connection.server, true));
    EXPECT_EQ(0, socketSetSendTimeout(connection.server, 100));
    EXPECT_EQ(0, socketSetReceiveTimeout(connection.server, 30));
    char buffer[4];
    int32_t error = 0;
    EXPECT_EQ(-1, socketReceive(connection.server, buffer, sizeof buffer, &error));
    EXPECT_EQ(60, error);
    EXPECT_EQ(0, socketSetBlocking(connection.server, false));
    EXPECT_EQ(-1, socketReceive(connection.server, buffer, sizeof buffer, &error));
    EXPECT_EQ(35, error);
}

// A process of the OS model that waits in a socket call ends there when it is killed; what it holds
// on its stack is released on the way.
TEST(SocketLayerTest, KillEndsAProcessBlockedInASocketWait)
{
    Listener listener(true);
    Connection connection(listener);
    const struct
    {
        const char* name;
        std::function<void()> wait;
    } cases[] = {
        {"receive", [&] {
             char buffer[8];
             int32_t error = 0;
             socketReceive(connection.server, buffer, sizeof buffer, &error);
         }},
        {"timed receive", [&] {
             char buffer[8];
             int32_t error = 0;
             socketReceiveTimed(connection.server, buffer, sizeof buffer, &error, -1);
         }},
        {"select", [&] { socketSelectRead(connection.server, -1); }},
        {"accept", [&] {
             int32_t error = 0;
             socketAccept(listener.socket, nullptr, nullptr, &error, true);
         }},
        {"timed accept", [&] {
             bool timedOut = false;
             int32_t error = 0;
             socketAcceptTimed(listener.socket, 60000, &timedOut, nullptr, nullptr, &error, true);
         }},
    };
    for (const auto& c : cases)
    {
        std::atomic<bool> returned{false};
        std::atomic<bool> entered{false};
        auto process = std::make_unique<FunctionProcess>("SocketWaiter", [&] {
            entered = true;
            c.wait();
            returned = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return entered.load(); })) << c.name;
        // Give the process the time to block; the kill must end it wherever it is.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(OSUtil::KillProcess(process->Pid(), 5000)) << c.name;
        EXPECT_FALSE(returned.load()) << c.name;
        process.reset();
    }
}
