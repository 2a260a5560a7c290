#include "PipePath.h"
#include "SeqPacketSocket.h"
#include "WakeEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>
#include <thread>
#include <unistd.h>

TEST(PipePath, TheLastComponentInLowerCaseUnderTheRuntimeFolder)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved != nullptr ? saved : "";
    struct Case
    {
        const char* runtime;  // null: unset
        const char* name;
        const char* path;
    } cases[] = {
        {"/run/user/7", "\\\\.\\pipe\\VirtualCanPipe", "/run/user/7/velto-virtualcanpipe"},
        {"/run/user/7", "\\\\.\\PIPE\\VIRTUALCANPIPE", "/run/user/7/velto-virtualcanpipe"},
        {"", "\\\\.\\pipe\\Bus2", "/tmp/velto-bus2"},
        {nullptr, "OWNBUS", "/tmp/velto-ownbus"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.runtime != nullptr)
            setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(c.path, PipePath(c.name));
    }
    if (saved != nullptr)
        setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST(SeqPacketSocket, OneReceiveIsOneMessageAndLongerOnesAreCut)
{
    SeqPacketSocket a, b;
    SeqPacketSocket::Pair(a, b);
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    WakeEvent stop;
    EXPECT_EQ(3, a.Send("abc", 3));
    EXPECT_EQ(12, a.Send("0123456789AB", 12));
    EXPECT_EQ(0, a.Send("", 0));
    char buffer[10] = {};
    EXPECT_EQ(3, b.Receive(buffer, sizeof(buffer), stop));
    EXPECT_EQ(10, b.Receive(buffer, sizeof(buffer), stop));
    EXPECT_EQ('9', buffer[9]);
    EXPECT_EQ(0, b.Receive(buffer, sizeof(buffer), stop));
}

TEST(SeqPacketSocket, TheStopEventReleasesAReaderAndAGonePeerReadsBroken)
{
    // Without and with a watch before the blocking wait.
    for (const uint32_t watchUs : {0u, 200u})
    {
        SCOPED_TRACE(watchUs);
        SeqPacketSocket a, b;
        SeqPacketSocket::Pair(a, b);
        WakeEvent stop;
        char buffer[10];
        std::thread sender([&] { a.Send("abc", 3); });
        EXPECT_EQ(3, b.Receive(buffer, sizeof(buffer), stop, watchUs));
        sender.join();
        std::thread setter([&] { stop.Set(); });
        EXPECT_EQ(SeqPacketSocket::STOPPED, b.Receive(buffer, sizeof(buffer), stop, watchUs));
        setter.join();
        stop.Reset();
        EXPECT_FALSE(stop.IsSet());
        a = SeqPacketSocket();
        EXPECT_EQ(SeqPacketSocket::BROKEN, b.Receive(buffer, sizeof(buffer), stop, watchUs));
        // Sending to a peer that has gone fails without a signal.
        EXPECT_EQ(SeqPacketSocket::BROKEN, b.Send("x", 1));
    }
}

TEST(SeqPacketSocket, ReceiveReadyTakesOnlyAMessageThatWaits)
{
    SeqPacketSocket a, b;
    SeqPacketSocket::Pair(a, b);
    char buffer[10];
    EXPECT_EQ(SeqPacketSocket::NOTHING, b.ReceiveReady(buffer, sizeof(buffer), 0));
    EXPECT_EQ(2, a.Send("hi", 2));
    EXPECT_EQ(0, a.Send("", 0));
    EXPECT_EQ(2, b.ReceiveReady(buffer, sizeof(buffer), POLLIN));
    EXPECT_EQ(0, b.ReceiveReady(buffer, sizeof(buffer), POLLIN));
    EXPECT_EQ(SeqPacketSocket::NOTHING, b.ReceiveReady(buffer, sizeof(buffer), 0));
    a = SeqPacketSocket();
    EXPECT_EQ(SeqPacketSocket::BROKEN, b.ReceiveReady(buffer, sizeof(buffer), POLLIN | POLLHUP));
}

TEST(SeqPacketSocket, SendReadyNeverBlocksOnAPeerThatDoesNotRead)
{
    SeqPacketSocket a, b;
    SeqPacketSocket::Pair(a, b);
    const char message[10] = {1, 2, 3};
    int sent = 0;
    int result = 0;
    // The socket's room runs out after some messages; a blocking send would hang here.
    while (sent < 100000 && (result = a.SendReady(message, sizeof(message))) == static_cast<int>(sizeof(message)))
        ++sent;
    EXPECT_EQ(SeqPacketSocket::NOTHING, result) << sent << " messages sent";
    // Once the peer has read what waits, there is room again.
    char buffer[16];
    int read = 0;
    while (b.ReceiveReady(buffer, sizeof(buffer), POLLIN) == 10)
        ++read;
    EXPECT_EQ(sent, read);
    pollfd room{a.Descriptor(), POLLOUT, 0};
    EXPECT_EQ(1, poll(&room, 1, 5000));
    EXPECT_EQ(10, a.SendReady(message, sizeof(message)));
    b = SeqPacketSocket();
    EXPECT_EQ(SeqPacketSocket::BROKEN, a.SendReady(message, sizeof(message)));
}

TEST(SeqPacketSocket, AWatchingReceiveTellsAnEmptyMessageFromThePeersEndAndSeesStopFirst)
{
    // The watch reads before any poll has told what waits.
    constexpr uint32_t WATCH_US = 200;
    SeqPacketSocket a, b;
    SeqPacketSocket::Pair(a, b);
    WakeEvent stop;
    char buffer[10];
    EXPECT_EQ(0, a.Send("", 0));
    EXPECT_EQ(0, b.Receive(buffer, sizeof(buffer), stop, WATCH_US));
    EXPECT_EQ(2, a.Send("hi", 2));
    stop.Set();
    EXPECT_EQ(SeqPacketSocket::STOPPED, b.Receive(buffer, sizeof(buffer), stop, WATCH_US));
    stop.Reset();
    EXPECT_EQ(2, b.Receive(buffer, sizeof(buffer), stop, WATCH_US));
    a = SeqPacketSocket();
    EXPECT_EQ(SeqPacketSocket::BROKEN, b.Receive(buffer, sizeof(buffer), stop, WATCH_US));
    EXPECT_EQ(SeqPacketSocket::BROKEN, b.ReceiveReady(buffer, sizeof(buffer), 0));
}

TEST(SeqPacketSocket, AListenerAcceptsAtItsPath)
{
    const std::string path = "/tmp/velto-platform-test-" + std::to_string(getpid());
    unlink(path.c_str());
    SeqPacketSocket listener = SeqPacketSocket::Listen(path);
    ASSERT_TRUE(listener.IsValid());
    EXPECT_FALSE(SeqPacketSocket::Listen(path).IsValid());
    SeqPacketSocket client = SeqPacketSocket::Connect(path);
    ASSERT_TRUE(client.IsValid());
    WakeEvent stop;
    SeqPacketSocket server = listener.Accept(stop);
    ASSERT_TRUE(server.IsValid());
    char buffer[4];
    EXPECT_EQ(2, client.Send("hi", 2));
    EXPECT_EQ(2, server.Receive(buffer, sizeof(buffer), stop));
    stop.Set();
    EXPECT_FALSE(listener.Accept(stop).IsValid());
    listener = SeqPacketSocket();
    unlink(path.c_str());
    EXPECT_FALSE(SeqPacketSocket::Connect(path).IsValid());
}
