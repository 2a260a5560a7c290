#include "Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace
{
const uint32_t LOOPBACK = htonl(INADDR_LOOPBACK);

// Whether the thread's kernel state is "sleeping" (blocked in a wait), looked at for at most 5 s.
bool WaitUntilBlocked(const std::atomic<long>& threadId)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        long id = threadId.load();
        if (id != 0)
        {
            std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
            std::string line;
            std::getline(stat, line);
            size_t end = line.rfind(')');
            if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S')
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A connected pair over the loopback address: the client's and the accepted socket, both blocking.
struct LoopbackPair
{
    LoopbackPair()
    {
        listener = Socket::OpenStream();
        Socket::SetReuseAddress(listener);
        Socket::Bind(listener, LOOPBACK, 0);
        Socket::Listen(listener, 5);
        client = Socket::OpenStream();
        EXPECT_EQ(0, Socket::Connect(client, LOOPBACK, static_cast<uint16_t>(Socket::LocalPort(listener)), {}));
        server = Socket::Accept(listener, &peerAddress, &peerPort, {});
        EXPECT_GE(server, 0);
    }
    ~LoopbackPair()
    {
        for (int32_t socket : {client, server, listener})
            if (socket >= 0)
                Socket::Close(socket);
    }

    int32_t listener = -1;
    int32_t client = -1;
    int32_t server = -1;
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
};

// Runs the blocking operation on a thread, stops its token once the thread blocks, and answers the
// operation's result and last error.
std::pair<long, int> StopWhileBlocked(const std::function<long(std::stop_token)>& operation)
{
    std::stop_source source;
    std::atomic<long> threadId{0};
    long result = 0;
    int error = 0;
    std::thread worker([&] {
        threadId = static_cast<long>(syscall(SYS_gettid));
        result = operation(source.get_token());
        error = Socket::LastError();
    });
    EXPECT_TRUE(WaitUntilBlocked(threadId));
    source.request_stop();
    worker.join();
    return {result, error};
}
}  // namespace

TEST(SocketTest, LinuxErrorsInTheBerkeleyNumbering)
{
    const struct
    {
        int linux;
        int berkeley;
    } cases[] = {
        {EINTR, 4},          {EBADF, 9},          {EACCES, 13},        {EFAULT, 14},        {EINVAL, 22},
        {EMFILE, 24},        {EPIPE, 32},         {EAGAIN, 35},        {EWOULDBLOCK, 35},   {EINPROGRESS, 36},
        {EALREADY, 37},      {ENOTSOCK, 38},      {EDESTADDRREQ, 39},  {EMSGSIZE, 40},      {EPROTOTYPE, 41},
        {ENOPROTOOPT, 42},   {EPROTONOSUPPORT, 43}, {ESOCKTNOSUPPORT, 44}, {EOPNOTSUPP, 45}, {EPFNOSUPPORT, 46},
        {EAFNOSUPPORT, 47},  {EADDRINUSE, 48},    {EADDRNOTAVAIL, 49}, {ENETDOWN, 50},      {ENETUNREACH, 51},
        {ENETRESET, 52},     {ECONNABORTED, 53},  {ECONNRESET, 54},    {ENOBUFS, 55},       {EISCONN, 56},
        {ENOTCONN, 57},      {ESHUTDOWN, 58},     {ETOOMANYREFS, 59},  {ETIMEDOUT, 60},     {ECONNREFUSED, 61},
        {ELOOP, 62},         {ENAMETOOLONG, 63},  {EHOSTDOWN, 64},     {EHOSTUNREACH, 65},  {ENOTEMPTY, 66},
        // Linux numbers that would otherwise read as another error of the numbering.
        {EDEADLK, 11},       {EUSERS, 68},        {EDQUOT, 69},        {ESTALE, 70},        {EREMOTE, 71},
        {ENOLCK, 77},        {ENOSYS, 78},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.berkeley, Socket::ToBerkeleyError(c.linux)) << c.linux;
}

TEST(SocketTest, LoopbackConnectionCarriesBytesBothWays)
{
    LoopbackPair pair;
    EXPECT_EQ(LOOPBACK, pair.peerAddress);
    EXPECT_EQ(Socket::LocalPort(pair.client), pair.peerPort);
    EXPECT_EQ(5, Socket::Send(pair.client, "hello", 5, {}));
    char buffer[16] = {};
    EXPECT_EQ(5, Socket::Receive(pair.server, buffer, sizeof buffer, {}));
    EXPECT_EQ("hello", std::string(buffer, 5));
    EXPECT_EQ(2, Socket::Send(pair.server, "ok", 2, {}));
    EXPECT_EQ(2, Socket::Receive(pair.client, buffer, sizeof buffer, {}));
    // Descriptors are not handed to child programs.
    for (int32_t socket : {pair.listener, pair.client, pair.server})
        EXPECT_NE(0, fcntl(socket, F_GETFD) & FD_CLOEXEC);
}

TEST(SocketTest, NonBlockingOperationsAnswerWouldBlock)
{
    LoopbackPair pair;
    ASSERT_EQ(0, Socket::SetBlocking(pair.listener, false));
    ASSERT_EQ(0, Socket::SetBlocking(pair.server, false));
    EXPECT_EQ(-1, Socket::Accept(pair.listener, nullptr, nullptr, {}));
    EXPECT_EQ(Socket::ERROR_WOULD_BLOCK, Socket::LastError());
    char buffer[4];
    EXPECT_EQ(-1, Socket::Receive(pair.server, buffer, sizeof buffer, {}));
    EXPECT_EQ(Socket::ERROR_WOULD_BLOCK, Socket::LastError());
    // An accepted socket takes the listening socket's mode.
    int32_t client = Socket::OpenStream();
    ASSERT_EQ(0, Socket::Connect(client, LOOPBACK, static_cast<uint16_t>(Socket::LocalPort(pair.listener)), {}));
    ASSERT_EQ(1, Socket::WaitReadable(pair.listener, 5000, {}));
    int32_t accepted = Socket::Accept(pair.listener, nullptr, nullptr, {});
    ASSERT_GE(accepted, 0);
    EXPECT_NE(0, fcntl(accepted, F_GETFL) & O_NONBLOCK);
    Socket::Close(accepted);
    Socket::Close(client);
}

TEST(SocketTest, WaitsEndOnTimeOut)
{
    LoopbackPair pair;
    EXPECT_EQ(0, Socket::WaitReadable(pair.server, 0, {}));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, Socket::WaitReadable(pair.server, 120, {}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    ASSERT_EQ(0, Socket::SetReceiveTimeout(pair.server, 50));
    char buffer[4];
    EXPECT_EQ(-1, Socket::Receive(pair.server, buffer, sizeof buffer, {}));
    EXPECT_EQ(Socket::ERROR_TIMED_OUT, Socket::LastError());
    Socket::Send(pair.client, "x", 1, {});
    EXPECT_EQ(1, Socket::WaitReadable(pair.server, 5000, {}));
    EXPECT_EQ(-1, Socket::WaitReadable(-1, 0, {}));
    EXPECT_EQ(Socket::ERROR_BAD_DESCRIPTOR, Socket::LastError());
}

TEST(SocketTest, StopTokenEndsEveryBlockingWait)
{
    LoopbackPair pair;
    char buffer[64];
    std::vector<char> bulk(1 << 20, 'b');
    const std::function<long(std::stop_token)> operations[] = {
        [&](std::stop_token stop) { return static_cast<long>(Socket::WaitReadable(pair.server, -1, stop)); },
        [&](std::stop_token stop) { return static_cast<long>(Socket::Receive(pair.server, buffer, sizeof buffer, stop)); },
        [&](std::stop_token stop) { return static_cast<long>(Socket::Accept(pair.listener, nullptr, nullptr, stop)); },
        // The client never reads: the send fills both buffers and then waits for room.
        [&](std::stop_token stop) {
            long total = 0;
            for (;;)
            {
                int32_t sent = Socket::Send(pair.server, bulk.data(), static_cast<int32_t>(bulk.size()), stop);
                if (sent < 0)
                    return sent == -1 && total > 0 ? -1L : -2L;
                total += sent;
            }
        },
    };
    for (const auto& operation : operations)
    {
        auto [result, error] = StopWhileBlocked(operation);
        EXPECT_EQ(-1, result);
        EXPECT_EQ(Socket::ERROR_INTERRUPTED, error);
    }
    // A token stopped before the call ends it at once.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(-1, Socket::Receive(pair.client, buffer, sizeof buffer, stopped.get_token()));
    EXPECT_EQ(Socket::ERROR_INTERRUPTED, Socket::LastError());
}

TEST(SocketTest, ShutdownWakesABlockedReader)
{
    LoopbackPair pair;
    char buffer[8];
    std::atomic<long> threadId{0};
    int32_t received = -2;
    std::thread reader([&] {
        threadId = static_cast<long>(syscall(SYS_gettid));
        received = Socket::Receive(pair.server, buffer, sizeof buffer, {});
    });
    ASSERT_TRUE(WaitUntilBlocked(threadId));
    EXPECT_EQ(0, Socket::Shutdown(pair.server));
    reader.join();
    EXPECT_EQ(0, received);
}

TEST(SocketTest, PeerResetIsReportedWithoutSigpipe)
{
    LoopbackPair pair;
    linger abort{1, 0};
    ASSERT_EQ(0, setsockopt(pair.client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort));
    Socket::Close(pair.client);
    pair.client = -1;
    char buffer[8];
    EXPECT_EQ(-1, Socket::Receive(pair.server, buffer, sizeof buffer, {}));
    EXPECT_EQ(Socket::ERROR_CONNECTION_RESET, Socket::LastError());
    // Sending to the gone peer fails (and raises no SIGPIPE, which would end the test program).
    int32_t sent = 0;
    for (int attempt = 0; attempt < 3 && sent >= 0; ++attempt)
        sent = Socket::Send(pair.server, "data", 4, {});
    EXPECT_EQ(-1, sent);
    EXPECT_TRUE(Socket::LastError() == 32 || Socket::LastError() == Socket::ERROR_CONNECTION_RESET)
        << Socket::LastError();
}

TEST(SocketTest, ConnectToAClosedPortIsRefused)
{
    int32_t probe = Socket::OpenStream();
    ASSERT_EQ(0, Socket::Bind(probe, LOOPBACK, 0));
    uint16_t port = static_cast<uint16_t>(Socket::LocalPort(probe));
    Socket::Close(probe);
    int32_t client = Socket::OpenStream();
    EXPECT_EQ(-1, Socket::Connect(client, LOOPBACK, port, {}));
    EXPECT_EQ(Socket::ERROR_CONNECTION_REFUSED, Socket::LastError());
    // The socket is blocking again after the failed connect.
    EXPECT_EQ(0, fcntl(client, F_GETFL) & O_NONBLOCK);
    Socket::Close(client);
}

TEST(SocketTest, ListeningPortIsReboundAtOnceAndBusyPortsAreRefused)
{
    uint16_t port = 0;
    {
        LoopbackPair pair;
        port = static_cast<uint16_t>(Socket::LocalPort(pair.listener));
        int32_t second = Socket::OpenStream();
        Socket::SetReuseAddress(second);
        EXPECT_EQ(-1, Socket::Bind(second, LOOPBACK, port));
        EXPECT_EQ(Socket::ERROR_ADDRESS_IN_USE, Socket::LastError());
        Socket::Close(second);
        // The server side closes first, so that its end of the connection lingers on the port.
        Socket::Close(pair.server);
        pair.server = -1;
    }
    int32_t again = Socket::OpenStream();
    ASSERT_EQ(0, Socket::SetReuseAddress(again));
    EXPECT_EQ(0, Socket::Bind(again, LOOPBACK, port));
    Socket::Close(again);
}

TEST(SocketTest, AddressesFromTextAndHostNames)
{
    uint32_t expected = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&expected);
    bytes[0] = 192;
    bytes[1] = 168;
    bytes[2] = 0;
    bytes[3] = 5;
    EXPECT_EQ(expected, Socket::ParseAddress("192.168.0.5"));
    EXPECT_EQ(Socket::ADDRESS_NONE, Socket::ParseAddress("not an address"));
    EXPECT_EQ(Socket::ADDRESS_NONE, Socket::ParseAddress(nullptr));
    uint32_t address = 0;
    ASSERT_TRUE(Socket::ResolveHost("127.0.0.1", &address));
    EXPECT_EQ(LOOPBACK, address);
    address = 0;
    ASSERT_TRUE(Socket::ResolveHost("localhost", &address));
    EXPECT_EQ(127u, reinterpret_cast<unsigned char*>(&address)[0]);
    EXPECT_FALSE(Socket::ResolveHost(nullptr, &address));
    EXPECT_FALSE(Socket::ResolveHost(std::string(300, 'h').c_str(), &address));
}
