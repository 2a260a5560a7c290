#include "LanOut.h"
#include "LoopbackClient.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "SocketLayer.h"
#include "TavokSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A connection over the loopback address whose peer end has a small receive buffer and reads nothing.
class StalledConnection
{
public:
    StalledConnection()
    {
        const int32_t listener = socketOpenTcp(0, LoopbackAddress(), true);
        EXPECT_EQ(0, socketListen(listener, 1));
        peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int size = 4096;
        setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = LoopbackAddress();
        address.sin_port = htons(static_cast<uint16_t>(socketGetLocalPort(listener)));
        EXPECT_EQ(0, ::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address));
        int32_t error = 0;
        own = socketAccept(listener, nullptr, nullptr, &error, true);
        socketClose(listener);
    }
    ~StalledConnection()
    {
        ResetPeer();
        socketClose(own);
    }
    // The peer goes with a reset: the next sends fail.
    void ResetPeer()
    {
        if (peer < 0)
            return;
        const linger abort{1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(peer);
        peer = -1;
    }

    int32_t own = -1;
    int peer = -1;
};

TEST(LanOutTest, AFailedSendAnswersATransmitErrorAndTheNextUnitsAreStillAnswered)
{
    StalledConnection connection;
    LanOut sender(connection.own, 3);
    const int32_t pid = OSUtil::CreateProcess(&sender, "LanOut_3", 8192, 21, 0, 0);
    OSUtil::StartProcess(pid);
    // Far more than the buffers of the connection hold, so that the sender is still writing at the reset.
    constexpr int UNITS = 4000;
    for (int i = 0; i < UNITS; ++i)
    {
        auto* unit = new TavokSig();
        unit->setData(new uint8_t[4996](), 4996, true);
        unit->setAddressee(OSUtil::GetCurrentPid());
        OSUtil::Send(unit, pid);
    }
    connection.ResetPeer();
    int done = 0;
    int failed = 0;
    for (int i = 0; i < UNITS; ++i)
    {
        SignalHandle<TavokSig> answer = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
        ASSERT_NE(nullptr, answer);
        if (answer->getKind() == TavokSig::KIND_DONE)
        {
            EXPECT_EQ(0, failed) << "a unit done after a failed one";
            ++done;
            continue;
        }
        EXPECT_EQ(TavokSig::KIND_TRANSMIT_ERROR, answer->getKind());
        EXPECT_NE(0, answer->getErr());
        ++failed;
    }
    EXPECT_GT(failed, 0);
    (void)OSUtil::KillProcess(pid);  // another process, no time limit
}
}  // namespace
