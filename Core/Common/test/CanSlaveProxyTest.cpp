#include "CanSlaveProxy.h"

#include "CanSlaveAppSig.h"
#include "CanSlaveProxySignals.h"
#include "CoreManagementCanSlaveSignals.h"
#include "ManualTimers.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "SlaveCoreTestSupport.h"
#include "SlaveTimeOutSig.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const char* const TYPE = "P5101K";
const char* const SERIAL = "DE12312345";
constexpr uint32_t SLAVE_NODE = 12;

// A hosted slave core's proxy between the test's bus node, administrator and clients; the ticks are
// the test's.
class CanSlaveProxyTest : public ::testing::Test
{
protected:
    CanSlaveProxyTest()
    {
        core.Run([] {
            TraceServer::ExecuteCommand("set CanSlaveProxy stream");
            TraceServer::ExecuteCommand("set CanSlaveProxy level 1");
        });
        proxy.Make([this] { return new CanSlaveProxy(node.pid, TYPE, SERIAL); });
        proxy.Init(1);
    }

    void Register(KeepingProcess& client, uint8_t group)
    {
        OSUtil::SendAs(new CanSlaveAppRegSig(client.pid, group), proxy->GetPid(), client.pid);
    }
    // A message of the slave as the bus node delivers it; length 0: only a sign of life.
    void FromSlave(uint8_t group, uint8_t command, const std::string& data, bool empty = false)
    {
        auto* bytes = new uint8_t[data.size()];
        std::memcpy(bytes, data.data(), data.size());
        auto* message = new CanSlaveAppDataSig(group, command, bytes, static_cast<uint8_t>(data.size()));
        message->channel = CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL;
        if (empty)
            message->length = 0;
        OSUtil::SendAs(message, proxy->GetPid(), node.pid);
    }
    void FromClient(KeepingProcess& client, uint8_t group)
    {
        OSUtil::SendAs(new CanSlaveAppDataSig(group, 1, nullptr, 0), proxy->GetPid(), client.pid);
    }
    void Notice(uint32_t nodeNumber) { OSUtil::Send(new CanSlaveProxyConnectSig(nodeNumber), proxy->GetPid()); }
    void Ticks(int count)
    {
        for (int tick = 0; tick < count; ++tick)
            OSUtil::Send(new TimeOverSignal(0, nullptr, CanSlaveProxy::TICK_MS, 0), proxy->GetPid());
    }
    // Waits until the proxy has handled everything sent to it before; true when the slave is connected
    // then (a new client, the test's thread, is told so at once).
    bool SyncConnected()
    {
        // What earlier probes were told goes first.
        proxy.Init(3);
        while (ReceiveSignal<CanSlaveAppConSig>(OSUtil::RECEIVE_NO_WAIT) != nullptr)
        {
        }
        OSUtil::Send(new CanSlaveAppRegSig(OSUtil::GetCurrentPid(), static_cast<uint8_t>(200 + probes++)),
                     proxy->GetPid());
        proxy.Init(3);
        return ReceiveSignal<CanSlaveAppConSig>(OSUtil::RECEIVE_NO_WAIT) != nullptr;
    }
    // A slave at its node that has sent its first message.
    void Connect()
    {
        Notice(SLAVE_NODE);
        FromSlave(0, 0, "", true);
        ASSERT_TRUE(SyncConnected());
    }
    // The proxy's trace lines so far.
    std::vector<std::string> ProxyLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : LinesUntilMarker(core, "marker"))
            if (line.starts_with("CanSlave"))
                lines.push_back(line);
        return lines;
    }

    TraceServerFixture server;
    ManualTimers timers;
    KeepingProcess admin{"CanSlaveAdmin"};
    KeepingProcess node{"VeltoNmtStandIn"};
    TraceTestBlock core{"SlaveCoreBlock"};
    KeepingProcess client{"TestClient", core.block};
    ProcessInCore<CanSlaveProxy> proxy{core};
    int probes = 0;
};

TEST_F(CanSlaveProxyTest, TheProxyRegistersWithTheBusNodeForTheSlavesChannel)
{
    SignalHandle<CanSlaveProxyRegSig> registration = node.Take<CanSlaveProxyRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(proxy->GetPid(), registration->clientPid);
    EXPECT_EQ(5u, registration->channel);
    SignalHandle<VeltoClientDataSig> made(registration->CreateDataSig());
    ASSERT_NE(nullptr, signalCast<CanSlaveAppDataSig>(made.get()));
    EXPECT_EQ(proxy->GetPid(), made->clientPid);

    // The node's events reach the proxy as connect notices: kind 0 the node, kind 1 none, others nothing.
    registration->clientPid = client.pid;
    registration->NetworkNotice(2, 9, 0, "", "", 0);
    registration->NetworkNotice(0, 9, 0, "", "", 0);
    registration->NetworkNotice(1, 9, 0, "", "", 0);
    SignalHandle<CanSlaveProxyConnectSig> reachable = client.Take<CanSlaveProxyConnectSig>();
    SignalHandle<CanSlaveProxyConnectSig> gone = client.Take<CanSlaveProxyConnectSig>();
    ASSERT_NE(nullptr, gone);
    EXPECT_EQ(9u, reachable->getNode());
    EXPECT_EQ(64u, gone->getNode());
    EXPECT_EQ(0u, client.Count<CanSlaveProxyConnectSig>());
}

TEST_F(CanSlaveProxyTest, TheSlavesFirstMessageConnectsEveryClientBeforeItIsForwarded)
{
    Register(client, 7);
    Register(client, 3);
    Notice(SLAVE_NODE);
    FromSlave(3, 1, "abc");
    SignalHandle<SigBase> first = client.Take<SigBase>();
    SignalHandle<SigBase> second = client.Take<SigBase>();
    SignalHandle<CanSlaveAppDataSig> message = client.Take<CanSlaveAppDataSig>();
    EXPECT_NE(nullptr, signalCast<CanSlaveAppConSig>(first.get()));
    EXPECT_NE(nullptr, signalCast<CanSlaveAppConSig>(second.get()));
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(1, message->getCommand());
    EXPECT_EQ(3u, message->getDataLength());
    // One registering later is told at once.
    KeepingProcess late("LateClient", core.block);
    Register(late, 9);
    EXPECT_NE(nullptr, late.Take<CanSlaveAppConSig>());
}

TEST_F(CanSlaveProxyTest, AnEmptyMessageConnectsButReachesNoClientAndAMessageWithoutAClientIsDropped)
{
    Register(client, 3);
    FromSlave(3, 1, "", true);
    EXPECT_NE(nullptr, client.Take<CanSlaveAppConSig>());
    FromSlave(4, 1, "x");
    EXPECT_TRUE(SyncConnected());
    EXPECT_EQ(0u, client.Count<CanSlaveAppDataSig>());
    const std::vector<std::string> lines = ProxyLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "CanSlaveAppDataSig: no group client found"));
}

TEST_F(CanSlaveProxyTest, MessagesWithoutAClientAreTracedOncePerGroupAndCountedAtTheNextTickAndTheStop)
{
    const std::string first = "CanSlaveAppDataSig: no group client found";
    Register(client, 3);
    // Messages of the slave for groups (3 has a client), ticks, and the proxy's lines after them.
    const struct
    {
        std::vector<uint8_t> groups;
        int ticks;
        std::vector<std::string> lines;
    } steps[] = {
        {{4, 4, 5, 4, 3, 5}, 0, {first, first}},
        {{}, 1, {first + " for 3 more"}},
        {{}, 1, {}},
        {{5}, 0, {}},
        {{4, 6}, 1, {first, first + " for 2 more"}},
    };
    for (const auto& step : steps)
    {
        for (const uint8_t group : step.groups)
            FromSlave(group, 1, "x");
        Ticks(step.ticks);
        EXPECT_TRUE(SyncConnected());
        EXPECT_EQ(step.lines, ProxyLines());
    }
    EXPECT_EQ(1u, client.Count<CanSlaveAppDataSig>());
    // The count of the last tick is traced when the core stops.
    FromSlave(6, 1, "x");
    proxy.DeInit(1);
    EXPECT_TRUE(SyncConnected());
    EXPECT_EQ((std::vector<std::string>{first + " for 1 more"}), ProxyLines());
}

TEST_F(CanSlaveProxyTest, ClientMessagesReachTheSlaveOnlyWhileItIsConnected)
{
    Register(client, 3);
    FromClient(client, 3);
    Connect();
    EXPECT_EQ(0u, node.Count<CanSlaveAppDataSig>());
    FromClient(client, 3);
    SignalHandle<CanSlaveAppDataSig> sent = node.Take<CanSlaveAppDataSig>();
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(SLAVE_NODE, sent->destination);
}

TEST_F(CanSlaveProxyTest, AHeartbeatGoesOutOnTheFirstTickAndAfterTwoSilentTicks)
{
    Connect();
    // Ticks and client messages, then the heartbeats counted so far.
    const struct
    {
        int ticks;
        bool clientMessage;
        size_t heartbeats;
    } steps[] = {{1, false, 1}, {1, false, 1}, {1, false, 2}, {0, true, 2}, {1, false, 2}, {1, false, 3}};
    for (const auto& step : steps)
    {
        Ticks(step.ticks);
        if (step.clientMessage)
            FromClient(client, 3);
        ASSERT_TRUE(SyncConnected());
        EXPECT_EQ(step.heartbeats, node.Count<CanSlaveProxyHeartbeatSig>());
    }
    SignalHandle<CanSlaveProxyHeartbeatSig> heartbeat = node.Take<CanSlaveProxyHeartbeatSig>();
    EXPECT_EQ(SLAVE_NODE, heartbeat->destination);
    EXPECT_EQ(2u, heartbeat->channel);
    EXPECT_EQ(0u, heartbeat->length);
}

TEST_F(CanSlaveProxyTest, ASlaveSilentForFiftyTicksIsReportedTimedOut)
{
    Connect();
    Ticks(49);
    ASSERT_TRUE(SyncConnected());
    EXPECT_EQ(0u, admin.Count<SlaveTimeOutSig>());
    Ticks(1);
    SignalHandle<SlaveTimeOutSig> timedOut = admin.Take<SlaveTimeOutSig>();
    ASSERT_NE(nullptr, timedOut);
    EXPECT_EQ(TYPE, timedOut->GetTypeText());
    EXPECT_EQ(SERIAL, timedOut->GetSerialText());
    EXPECT_FALSE(SyncConnected());
    EXPECT_EQ((std::vector<std::string>{"CanSlaveProxy: Slave TimeOut for type P5101K serno DE12312345"}),
              ProxyLines());
    // Without a node no further time-out: the countdown runs only while a node is known.
    Ticks(3);
    EXPECT_FALSE(SyncConnected());
    EXPECT_EQ(0u, admin.Count<SlaveTimeOutSig>());
}

TEST_F(CanSlaveProxyTest, TheSlaveLeavingTheBusIsReportedOnlyWhileItsNodeIsKnown)
{
    Notice(64);
    EXPECT_FALSE(SyncConnected());
    EXPECT_EQ(0u, admin.Count<SlaveTimeOutSig>());
    Connect();
    Notice(64);
    EXPECT_NE(nullptr, admin.Take<SlaveTimeOutSig>());
    EXPECT_FALSE(SyncConnected());
    EXPECT_EQ((std::vector<std::string>{"CanSlaveProxy: CanSlaveProxyConnectSig for type P5101K serno DE12312345"}),
              ProxyLines());
}

TEST_F(CanSlaveProxyTest, AfterDeinitPhaseOneNothingIsForwardedAndTheEndIsReported)
{
    Register(client, 3);
    Connect();
    EXPECT_NE(nullptr, client.Take<CanSlaveAppConSig>());
    proxy.DeInit(1);
    FromSlave(3, 1, "abc");
    Ticks(60);
    EXPECT_TRUE(SyncConnected());
    EXPECT_EQ(0u, client.Count<CanSlaveAppDataSig>());
    EXPECT_EQ(0u, admin.Count<SlaveTimeOutSig>());
    proxy.Stop();
    SignalHandle<CanSlaveHostRemovedSig> removed = admin.Take<CanSlaveHostRemovedSig>();
    ASSERT_NE(nullptr, removed);
    EXPECT_EQ(TYPE, removed->getSlaveType());
    EXPECT_EQ(SERIAL, removed->getSerial());
}

TEST_F(CanSlaveProxyTest, ASecondClientOfAGroupIsRefused)
{
    PanicRecorder panics;
    KeepingProcess second("SecondClient", core.block);
    Register(client, 3);
    Register(second, 3);
    Connect();
    EXPECT_EQ((std::vector<std::string>{"CanSlaveAppRegSig: group already in use"}), panics.Texts());
    FromSlave(3, 1, "x");
    EXPECT_NE(nullptr, client.Take<CanSlaveAppDataSig>());
    EXPECT_EQ(0u, second.Count<CanSlaveAppConSig>());
}
}  // namespace
