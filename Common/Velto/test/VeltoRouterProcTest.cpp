#include "VeltoRouterProc.h"

#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "Trace.h"
#include "VersionInfo.h"
#include "VeltoDiagnosisSig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"

#include "BusTestSupport.h"
#include "PanicRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A router over a bus interface whose state the test sets, with collectors for the receive and the
// transmit process and for up to three local nodes. Every tick is a life tick.
struct RouterHarness
{
    RouterHarness()
        : ticks(100, 0, 0), controller(new RecordingCtrl), bus(controller, 4), rx(rxOwner, "RouterTestRx"),
          tx(txOwner, "RouterTestTx"), probe(probeOwner, "RouterTestProbe"),
          local{BusProcess(localOwners[0], "RouterTestNode0"), BusProcess(localOwners[1], "RouterTestNode1"),
                BusProcess(localOwners[2], "RouterTestNode2")}
    {
        controller->state = VeltoIf::STATE_STARTING;
        router.Init(&bus, rx.pid, tx.pid);
        routerProcess = std::make_unique<BusProcess>(router, "VeltoRouterProcess");
    }
    ~RouterHarness() { routerProcess.reset(); }

    int32_t Pid() const { return routerProcess->pid; }
    void FromLocal(int index, SigBase* signal) { OSUtil::SendAs(signal, Pid(), local[index].pid); }
    void FromBus(SigBase* signal) { OSUtil::SendAs(signal, Pid(), rx.pid); }
    void Register(int index) { FromLocal(index, new NmtRegSig(NmtRegSig::NODE_REGISTER, 64, 0, "", "", 0)); }
    void Connect(int index, uint32_t node, uint16_t attributes = 0x00C1)
    {
        FromLocal(index, new NmtRegSig(NmtRegSig::NODE_CONNECT, node, attributes, "G1234A", "DEAAB1234" + std::to_string(index), 0));
    }
    // One tick that finds the bus in the state; handled before the next one changes it.
    void Tick(int state)
    {
        controller->state = state;
        ManualTicks::Tick(Pid());
        RoundTrip();
    }
    // Returns once the router has handled every signal sent to it before: it handles them in turn, and
    // the list asked for last comes back last.
    void RoundTrip()
    {
        const size_t answers = probeOwner.Count();
        OSUtil::SendAs(new VeltoDiagnosisSig(VeltoDiagnosisSig::LIST, false, 0), Pid(), probe.pid);
        EXPECT_TRUE(WaitUntil([&] { return probeOwner.Count() > answers; }, "the router's list"));
    }
    // Remote node `node` says it is alive and who it is.
    void RemoteNode(uint32_t node, uint16_t attributes)
    {
        auto* alive = new AliveMessageSig(0x1000 + node, attributes, node, AliveMessageSig::EXTENSION);
        FromBus(alive);
        FromBus(new IdentityMessageSig(node, "G9999A", "XYAAB00001"));
    }
    // Returns once the router has handled what was sent to it, and every collector has taken what the
    // router sent it meanwhile.
    void Settle()
    {
        RoundTrip();
        rxOwner.Flush(rx.pid);
        txOwner.Flush(tx.pid);
        for (int i = 0; i < 3; ++i)
            localOwners[i].Flush(local[i].pid);
    }
    // The remote-node lines of the router list, asked for by local node 0 after what it sent before.
    std::vector<std::string> RemoteNodes()
    {
        FromLocal(0, new VeltoDiagnosisSig(VeltoDiagnosisSig::LIST, false, 0));
        VeltoDiagnosisSig* answer = nullptr;
        WaitUntil([&] {
            for (size_t i = 0; answer == nullptr && i < localOwners[0].Count(); ++i)
                answer = localOwners[0].At<VeltoDiagnosisSig>(i);
            return answer != nullptr;
        });
        if (answer == nullptr)
            return {};
        // After the heading and its rule, up to the blank line before the slaves.
        const std::vector<std::string>& lines = answer->GetLines();
        auto first = std::find(lines.begin(), lines.end(), "Remote Nodes:");
        if (first == lines.end())
            return {};
        first += 3;
        return {first, std::find(first, lines.end(), "   ")};
    }

    // Kinds and reasons of the change notices a collector got.
    static std::vector<std::pair<uint32_t, uint32_t>> Changes(CollectorProcess& collector)
    {
        std::vector<std::pair<uint32_t, uint32_t>> changes;
        for (size_t i = 0; i < collector.Count(); ++i)
            if (auto* change = collector.At<VeltoRouterChangeSig>(i))
                changes.emplace_back(change->GetKind(), change->GetKind() >= 5 ? change->GetReason() : change->GetNode());
        return changes;
    }
    template <class T>
    static size_t CountOf(CollectorProcess& collector)
    {
        size_t count = 0;
        for (size_t i = 0; i < collector.Count(); ++i)
            count += collector.At<T>(i) != nullptr ? 1 : 0;
        return count;
    }

    ManualTicks ticks;
    RecordingCtrl* controller;
    VeltoIf bus;
    CollectorProcess rxOwner;
    CollectorProcess txOwner;
    CollectorProcess localOwners[3];
    CollectorProcess probeOwner;
    BusProcess rx;
    BusProcess tx;
    BusProcess probe;
    BusProcess local[3];
    VeltoRouterProc router;
    std::unique_ptr<BusProcess> routerProcess;
};

using Change = std::pair<uint32_t, uint32_t>;
} // namespace

TEST(VeltoRouterProc, TheNetworkOpensWhenTheBusComesOnlineHoweverManyNodesWait)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Register(1);
    harness.Tick(VeltoIf::STATE_STARTING);
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Settle();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_ONLINE}}),
                  RouterHarness::Changes(harness.localOwners[i]))
            << i;
    // Leaving the online state loses the bus: every transfer goes; two local nodes keep their local
    // network open.
    harness.Tick(VeltoIf::STATE_OFFLINE);
    harness.Settle();
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::BUS_LOST, 128}}), RouterHarness::Changes(harness.rxOwner));
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::BUS_LOST, 128}}), RouterHarness::Changes(harness.txOwner));
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_ONLINE},
                                   {VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_OFFLINE}}),
              RouterHarness::Changes(harness.localOwners[0]));
}

TEST(VeltoRouterProc, OneNodeOpensOnlineClosesWhenTheBusGoesAndTwoOpenOnAnOfflineBus)
{
    {
        RouterHarness harness;
        harness.Register(0);
        harness.Tick(VeltoIf::STATE_ONLINE);
        harness.Tick(VeltoIf::STATE_OFFLINE);
        harness.Settle();
        EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_ONLINE},
                                       {VeltoRouterChangeSig::NETWORK_CLOSED, VeltoRouterChangeSig::REASON_BUS_LEFT_ONLINE}}),
                  RouterHarness::Changes(harness.localOwners[0]));
    }
    {
        RouterHarness harness;
        harness.Register(0);
        harness.Register(1);
        harness.Tick(VeltoIf::STATE_OFFLINE);
        harness.Settle();
        EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_OFFLINE}}),
                  RouterHarness::Changes(harness.localOwners[1]));
        // Deregistering down to one user with the interface not running closes it again.
        harness.FromLocal(1, new NmtRegSig(NmtRegSig::NODE_DEREGISTER, 64, 0, "", "", 0));
        harness.Settle();
        EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_OFFLINE},
                                       {VeltoRouterChangeSig::NETWORK_CLOSED, VeltoRouterChangeSig::REASON_NODE_DEREGISTERED}}),
                  RouterHarness::Changes(harness.localOwners[0]));
    }
}

TEST(VeltoRouterProc, ARemoteNodeSilentForFiveLifeTicksIsLost)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.RemoteNode(7, 0x00C1);
    harness.Settle();
    // The local node got copies of both messages.
    EXPECT_EQ(1u, RouterHarness::CountOf<AliveMessageSig>(harness.localOwners[0]));
    EXPECT_EQ(1u, RouterHarness::CountOf<IdentityMessageSig>(harness.localOwners[0]));
    for (int tick = 0; tick < 4; ++tick)
        harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Settle();
    EXPECT_TRUE(RouterHarness::Changes(harness.rxOwner).empty());
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Settle();
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NODE_LOST, 7}}), RouterHarness::Changes(harness.rxOwner));
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NODE_LOST, 7}}), RouterHarness::Changes(harness.txOwner));
}

TEST(VeltoRouterProc, ARemoteNodeWithALocalNumberRestartsEveryNode)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Connect(0, 3);
    harness.FromBus(new AliveMessageSig(0x55, 0x00C1, 3, AliveMessageSig::EXTENSION));
    harness.Settle();
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_ONLINE}}),
              RouterHarness::Changes(harness.localOwners[0]));
    ASSERT_EQ(1u, RouterHarness::CountOf<NodeControlSig>(harness.localOwners[0]));
    EXPECT_EQ(0u, RouterHarness::CountOf<AliveMessageSig>(harness.localOwners[0]));
    // The restart goes out on the bus too.
    ASSERT_TRUE(harness.txOwner.WaitForCount(1));
    auto* restart = harness.txOwner.At<NodeControlSig>(0);
    ASSERT_NE(nullptr, restart);
    EXPECT_EQ(NodeControlSig::CONTROL_RESTART, restart->GetControlCode());
}

TEST(VeltoRouterProc, TransfersFindLocalAndRemoteNodesWithTheirChannelNumbering)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Register(1);
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Connect(0, 1);
    harness.Connect(1, 2);
    harness.RemoteNode(5, 0x08C1);  // numbers its remote channels 3 and 6
    const uint8_t payload[3] = {1, 2, 3};
    // Local to local on channel 9; local to the remote node on 8 and 9 leaves on 3 and 6.
    harness.FromLocal(0, new VeltoRouterDataSig(9, 1, 2, payload, 3));
    harness.FromLocal(0, new VeltoRouterDataSig(8, 1, 5, payload, 3));
    harness.FromLocal(0, new VeltoRouterDataSig(9, 1, 5, payload, 3));
    // From the remote node on channel 3 the local node gets channel 8.
    auto* inbound = new VeltoRouterDataSig(3, 5, 1, payload, 3);
    harness.FromBus(inbound);
    harness.Settle();
    ASSERT_EQ(1u, RouterHarness::CountOf<VeltoRouterDataSig>(harness.localOwners[1]));
    const auto channelsOf = [](auto& owner) {
        std::vector<uint32_t> channels;
        for (size_t i = 0; i < owner.Count(); ++i)
            if (auto* data = owner.template At<VeltoRouterDataSig>(i))
                channels.push_back(data->GetChannel());
        return channels;
    };
    EXPECT_EQ((std::vector<uint32_t>{3, 6}), channelsOf(harness.txOwner));
    EXPECT_EQ((std::vector<uint32_t>{8}), channelsOf(harness.localOwners[0]));
}

TEST(VeltoRouterProc, NodeNumbersOutsideTheTablesAreDropped)
{
    PanicRecorder panics;
    RouterHarness harness;
    harness.Register(0);
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Connect(0, 1);
    harness.FromBus(new AliveMessageSig(0x77, 0x00C1, 31, AliveMessageSig::EXTENSION));
    harness.FromBus(new IdentityMessageSig(31, "G9999A", "XYAAB00001"));
    const uint8_t payload[2] = {1, 2};
    harness.FromLocal(0, new VeltoRouterDataSig(9, 1, 64, payload, 2));
    harness.FromBus(new VeltoRouterDataSig(9, 4, 31, payload, 2));
    harness.Settle();
    EXPECT_EQ(0u, RouterHarness::CountOf<AliveMessageSig>(harness.localOwners[0]));
    EXPECT_EQ(0u, RouterHarness::CountOf<IdentityMessageSig>(harness.localOwners[0]));
    EXPECT_EQ(0u, harness.txOwner.Count());
    EXPECT_TRUE(panics.Texts().empty());
}

// The bus comes back online under two local nodes (which stay connected), and a remote node's alive
// message arrives before the next tick has seen it: the local node's identity, sent on the new node,
// goes out.
TEST(VeltoRouterProc, OnABusBackOnlineTheLocalAnswersGoOutBeforeTheNextTick)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Register(1);
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Connect(0, 0);
    harness.Tick(VeltoIf::STATE_OFFLINE);
    harness.controller->state = VeltoIf::STATE_ONLINE;
    harness.bus.SetBusState(VeltoIf::STATE_ONLINE);
    harness.FromBus(new AliveMessageSig(0x1004, 0x00C1, 4, AliveMessageSig::EXTENSION));
    harness.FromLocal(0, new IdentityMessageSig(0, "G1234A", "DEAAB12340"));
    EXPECT_TRUE(WaitUntil([&] { return RouterHarness::CountOf<IdentityMessageSig>(harness.txOwner) == 1; }));
}

// Node 4 passes from one node to another (same serial, types G9999A before and G9998A after) while
// messages of the former holder still arrive among the new holder's. The router's table names node 4
// after the new holder, whose alive messages it has.
TEST(VeltoRouterProc, ARemoteEntryTakesTheIdentityOfTheNodeWhoseAliveMessagesItHas)
{
    struct Message
    {
        const char* kind;  // "AM" or "IM"
        const char* type;  // of the sender
    };
    const struct
    {
        const char* name;
        std::vector<Message> messages;
        bool lost;  // the receive process is told that the former holder is lost
    } cases[] = {
        {"former holder's IM before the new holder's AM",
         {{"IM", "G9999A"}, {"AM", "G9998A"}, {"IM", "G9998A"}},
         false},
        {"former holder alive, not yet identified", {{"AM", "G9999A"}, {"AM", "G9998A"}, {"IM", "G9998A"}}, false},
        {"former holder active", {{"AM", "G9999A"}, {"IM", "G9999A"}, {"AM", "G9998A"}, {"IM", "G9998A"}}, true},
        {"the holder's own IM before its AM", {{"IM", "G9998A"}, {"AM", "G9998A"}}, false},
        {"former holder's IM between the new holder's AM and IM",
         {{"AM", "G9998A"}, {"IM", "G9999A"}, {"IM", "G9998A"}},
         false},
        {"former holder's IM after the new holder's", {{"AM", "G9998A"}, {"IM", "G9998A"}, {"IM", "G9999A"}}, false},
    };
    const uint32_t holder = VersionInfo::MakeUniqueId("G9998A", "XYAAB00001");
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        RouterHarness harness;
        harness.Register(0);
        harness.Tick(VeltoIf::STATE_ONLINE);
        for (const Message& message : test.messages)
        {
            if (std::string(message.kind) == "AM")
                harness.FromBus(new AliveMessageSig(VersionInfo::MakeUniqueId(message.type, "XYAAB00001"), 0x00C1, 4,
                                                    AliveMessageSig::EXTENSION));
            else
                harness.FromBus(new IdentityMessageSig(4, message.type, "XYAAB00001"));
        }
        EXPECT_EQ((std::vector<std::string>{TraceFormat("0x0E,  4, G9998A, XYAAB00001, 0x00C1, 0x%08X, 0xC0", holder)}),
                  harness.RemoteNodes());
        // The list's answer shows the router has taken every message; its notice to the receive process
        // may still be on its way.
        const std::vector<Change> lost{{VeltoRouterChangeSig::NODE_LOST, 4}};
        if (test.lost)
            EXPECT_TRUE(WaitUntil([&] { return RouterHarness::Changes(harness.rxOwner) == lost; }))
                << ::testing::PrintToString(RouterHarness::Changes(harness.rxOwner));
        else
            EXPECT_EQ(std::vector<Change>(), RouterHarness::Changes(harness.rxOwner));
    }
}

// Numbers that two local nodes took among themselves on the offline bus are given up when the bus comes
// online: the network closes and opens again, the receive process learns that the numbers are free,
// nothing the nodes send before goes out, and a remote node that holds such a number restarts no one.
TEST(VeltoRouterProc, NumbersTakenOnAnOfflineBusAreGivenUpWhenItComesOnline)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Register(1);
    harness.Tick(VeltoIf::STATE_OFFLINE);
    harness.Connect(0, 0);
    harness.Connect(1, 1);
    // Online before the next tick has seen it.
    harness.controller->state = VeltoIf::STATE_ONLINE;
    harness.bus.SetBusState(VeltoIf::STATE_ONLINE);
    harness.FromLocal(0, new AliveMessageSig(0x1234, 0x00C1, 0, AliveMessageSig::EXTENSION));
    harness.Tick(VeltoIf::STATE_ONLINE);
    harness.Settle();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_OFFLINE},
                                       {VeltoRouterChangeSig::NETWORK_CLOSED, VeltoRouterChangeSig::REASON_BUS_ONLINE},
                                       {VeltoRouterChangeSig::NETWORK_OPEN, VeltoRouterChangeSig::REASON_BUS_ONLINE}}),
                  RouterHarness::Changes(harness.localOwners[i]))
            << i;
    EXPECT_EQ((std::vector<Change>{{VeltoRouterChangeSig::NODE_ADDED, 0},
                                   {VeltoRouterChangeSig::NODE_ADDED, 1},
                                   {VeltoRouterChangeSig::NODE_REMOVED, 0},
                                   {VeltoRouterChangeSig::NODE_REMOVED, 1}}),
              RouterHarness::Changes(harness.rxOwner));
    EXPECT_EQ(0u, RouterHarness::CountOf<AliveMessageSig>(harness.txOwner));

    harness.RemoteNode(0, 0x00C1);
    harness.Settle();
    EXPECT_EQ(0u, RouterHarness::CountOf<NodeControlSig>(harness.localOwners[0]));
    EXPECT_EQ(1u, RouterHarness::CountOf<AliveMessageSig>(harness.localOwners[0]));
}

// A local node's transfers, alive and identity messages sent before it learnt that its number was given
// up (the notice and its messages crossed) stay off the bus and away from the other local nodes; so do
// transfers under a number the sender never held. A node's messages under its own number go on.
TEST(VeltoRouterProc, MessagesUnderANumberTheSenderNoLongerHoldsAreDropped)
{
    RouterHarness harness;
    harness.Register(0);
    harness.Register(1);
    harness.Tick(VeltoIf::STATE_OFFLINE);
    harness.Connect(0, 0);
    harness.Connect(1, 1);
    harness.Tick(VeltoIf::STATE_ONLINE);  // gives up 0 and 1
    harness.Connect(1, 7);
    harness.RemoteNode(5, 0x00C1);
    harness.Settle();
    const size_t alivesBefore = RouterHarness::CountOf<AliveMessageSig>(harness.localOwners[1]);
    const uint8_t payload[2] = {1, 2};
    const struct
    {
        int from;
        uint32_t source;
        uint32_t destination;
    } dropped[] = {
        {0, 0, 5},                    // given up, to a remote node
        {0, 0, VELTO_NO_DESTINATION}, // given up, to all
        {0, 0, 7},                    // given up, to a local node
        {0, 7, 5},                    // another local node's number
        {0, 40, 5},                   // outside the table
    };
    for (const auto& transfer : dropped)
        harness.FromLocal(transfer.from, new VeltoRouterDataSig(9, transfer.source, transfer.destination, payload, 2));
    // Its alive and identity messages under the number given up would make the bus's nodes answer it.
    harness.FromLocal(0, new AliveMessageSig(0x1234, 0x00C1, 0, AliveMessageSig::EXTENSION));
    harness.FromLocal(0, new IdentityMessageSig(0, "G1234A", "DEAAB12340"));
    harness.Settle();
    EXPECT_EQ(0u, RouterHarness::CountOf<VeltoRouterDataSig>(harness.txOwner));
    EXPECT_EQ(0u, RouterHarness::CountOf<AliveMessageSig>(harness.txOwner));
    EXPECT_EQ(0u, RouterHarness::CountOf<IdentityMessageSig>(harness.txOwner));
    EXPECT_EQ(0u, RouterHarness::CountOf<VeltoRouterDataSig>(harness.localOwners[1]));
    EXPECT_EQ(alivesBefore, RouterHarness::CountOf<AliveMessageSig>(harness.localOwners[1]));

    harness.FromLocal(1, new VeltoRouterDataSig(9, 7, 5, payload, 2));
    harness.FromLocal(1, new VeltoRouterDataSig(9, 7, VELTO_NO_DESTINATION, payload, 2));
    harness.FromLocal(1, new AliveMessageSig(0x1235, 0x00C1, 7, AliveMessageSig::EXTENSION));
    harness.FromLocal(1, new IdentityMessageSig(7, "G1234A", "DEAAB12341"));
    harness.Settle();
    EXPECT_EQ(2u, RouterHarness::CountOf<VeltoRouterDataSig>(harness.txOwner));
    EXPECT_EQ(1u, RouterHarness::CountOf<AliveMessageSig>(harness.txOwner));
    EXPECT_EQ(1u, RouterHarness::CountOf<IdentityMessageSig>(harness.txOwner));
    EXPECT_EQ(1u, RouterHarness::CountOf<VeltoRouterDataSig>(harness.localOwners[0]));
}
