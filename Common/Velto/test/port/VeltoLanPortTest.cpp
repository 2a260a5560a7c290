// The LAN transport on its real port 9101 with its real 500-ms accept poll. ctest runs it alone on the
// port (a resource lock); another program of the machine that holds the port skips it.
#include "VeltoIf.h"
#include "VeltoLanCtrl.h"

#include "BusTestSupport.h"
#include "SocketLayer.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

TEST(VeltoLanPort, TheLanTransportListensOnPort9101OfTheLoopbackAddress)
{
    const IpAddress loopback = inet_addr("127.0.0.1");
    const int32_t probe = socketOpenTcp(VeltoLanCtrl::LAN_PORT, loopback, false);
    if (probe == -1)
        GTEST_SKIP() << "port 9101 is held by another program";
    socketClose(probe);
    TimerServer timerServer("TimerServer", 18, 3000);
    timerServer.start();
    TimeBaseInterrupt beat;
    TimeBaseInterrupt::setTargetPid(timerServer.getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());

    auto* controller = new RecordingCtrl;
    controller->state = VeltoIf::STATE_OFFLINE;
    auto* lan = new VeltoLanCtrl;
    VeltoIf bus(controller, lan, 4);
    bus.Init(-1, -1, -1);
    ASSERT_TRUE(WaitUntil([&] { return lan->GetListenPort() != 0; }));
    EXPECT_EQ(9101, lan->GetListenPort());
    const int32_t client = socketConnect(loopback, VeltoLanCtrl::LAN_PORT);
    ASSERT_NE(-1, client);
    EXPECT_TRUE(WaitUntil([&] { return bus.GetState() == VeltoIf::STATE_ONLINE; }));
    socketClose(client);
    EXPECT_TRUE(WaitUntil([&] { return lan->Supervise() == VeltoIf::STATE_OFFLINE; }));
    EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE));
    EXPECT_TRUE(OSUtil::KillProcess(timerServer.getPid(), OSUtil::WAIT_INFINITE));
}
