#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "FCClusterBroadcastSig.h"
#include "FileSystemForcedLines.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "PeakDetEventSig.h"
#include "RegServiceSig.h"
#include "RegUserSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteBrokerHarness.h"
#include "RemoteInstructionSig.h"
#include "RemoteMessageKind.h"
#include "RemoteShellSig.h"
#include "RequestConnectSig.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "TimeOverSignal.h"
#include "TraceOS.h"
#include "TwoBrokerNodes.h"

#include <gtest/gtest.h>

#include "SignalType.h"

// A command wrapper with a payload of a given size.
class SizedWrapperSig : public RemoteWrapperSig
{
    TYPED_OBJECT(SizedWrapperSig)

public:
    SizedWrapperSig(uint16_t socketId, size_t size) : RemoteWrapperSig(WRAPPER_COMMAND, socketId), bytes(size, 0x5A) {}
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override
    {
        for (uint8_t& byte : bytes)
            serializeU8(byte, mode, cursor, remaining);
    }
    std::vector<uint8_t> bytes;
};

TYPED_OBJECT_DEFINE(SizedWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "SizedWrapperSig")

// The broker between test processes and stand-in buses: two brokers on nodes 2 and 7 that have
// learned each other, services, users, connections and the signals on them.
namespace
{
const std::string ID_A = TwoBrokerNodes::ID_A;
const std::string ID_B = TwoBrokerNodes::ID_B;
constexpr uint16_t NODE_A = TwoBrokerNodes::NODE_A;
constexpr uint16_t NODE_B = TwoBrokerNodes::NODE_B;

using Bytes = RemoteMessage::Bytes;

void SendFrom(SigBase* signal, int32_t broker, int32_t sender)
{
    OSUtil::SendAs(signal, broker, sender);
}

// Asks the broker for one of its tables and gives the forced line it writes.
std::string Dump(FileSystemForcedLines& forced, int32_t broker, uint32_t kind)
{
    const size_t before = forced.Get().size();
    auto* request = new RemoteShellSig();
    request->setListKind(kind);
    OSUtil::Send(request, broker);
    std::string line;
    WaitUntil([&] {
        const std::vector<std::string> lines = forced.Get();
        if (lines.size() <= before)
            return false;
        line = lines[before];
        return true;
    });
    return line;
}

// Two brokers whose buses carry messages between them, each knowing the other.
using TwoNodes = TwoBrokerNodes;

// A provider of "PeakDetection" on node B and a client on node A that knows of it.
struct ProviderAndClient : TwoNodes
{
    ProviderAndClient() : provider("Provider"), client("Client")
    {
        SendFrom(new RegServiceSig("PeakDetection"), b.pid(), provider.pid());
        auto* user = new RegUserSig();
        user->addService("PeakDetection");
        SendFrom(user, a.pid(), client.pid());
        WaitUntil([&] {
            for (ServiceInfoSig* info : client.all<ServiceInfoSig>())
            {
                if (info->countModules("PeakDetection") == 1)
                    return true;
            }
            return false;
        });
    }
    // Connects the client and accepts on the provider; the client's rsid. index: the connects before.
    uint16_t Connect(size_t index = 0)
    {
        SendFrom(new ConnectSig("PeakDetection", ID_B), a.pid(), client.pid());
        RequestConnectSig* request = provider.waitFor<RequestConnectSig>();
        if (request == nullptr)
            return 0;
        OSUtil::SendAs(provider.take(request), b.pid(), provider.pid());
        ConnectSig* answer = client.waitFor<ConnectSig>(index);
        return answer == nullptr ? 0 : answer->rsid;
    }
    KeepingPeer provider;
    KeepingPeer client;
};
}  // namespace

TEST(RemoteMessage, EveryKindIsBuiltByteExact)
{
    struct Case
    {
        const char* what;
        Bytes built;
        Bytes expected;
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    Bytes request = {0x00, 0x03, 0x80, 0x42};
    for (char c : twenty.substr(0, 15))
        request.push_back(static_cast<uint8_t>(c));
    request.push_back(0);
    Bytes push = {0x00, 0x0C, 0x00, 0x01, 'G', 'P', 'I', 'O'};
    push.resize(20, 0);
    const Case cases[] = {
        {"connect request, name cut to 15", RemoteMessage::named(RemoteMessage::CONNECT_REQUEST, 0x8042, twenty), request},
        {"service push", RemoteMessage::named(RemoteMessage::SERVICE_PUSH, 1, "GPIO"), push},
        {"connect response", RemoteMessage::socketControl(RemoteMessage::CONNECT_RESPONSE, 0x0042, 13),
         {0x00, 0x04, 0x00, 0x42, 0x00, 0x0D}},
        {"disconnect", RemoteMessage::socketControl(RemoteMessage::DISCONNECT, 0x8A41, 0), {0x00, 0x05, 0x8A, 0x41, 0, 0}},
        {"wrapper", RemoteMessage::socketPayload(WRAPPER_EVENT, 0x8042, {0xAB, 0xCD}),
         {0x00, 0x02, 0x80, 0x42, 0x00, 0x02, 0xAB, 0xCD}},
        {"broadcast", RemoteMessage::broadcast(BROADCAST, 1, {0x00, 0x01, 0x00, 0x05}),
         {0x00, 0x0D, 0x01, 0x00, 0x01, 0x00, 0x05}},
        {"service available", RemoteMessage::headerOnly(RemoteMessage::SERVICE_AVAILABLE), {0x00, 0x0B}},
        {"unknown kind", RemoteMessage::unknownKind(Bytes{0x00, 0x0E, 0x12}.data(), 3), {0x00, 0x06, 0x00, 0x0E, 0x12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.built);
    }
    // A name field without its NUL is read within its 16 bytes.
    Bytes full = {0x00, 0x07, 0x00, 0x00};
    full.insert(full.end(), 16, 'X');
    full.push_back('Y');
    EXPECT_EQ(std::string(16, 'X'), RemoteMessage::name(full.data()));
}

TEST(RemoteHandler, StartsWithItsOwnEntryAndTheServicesOfTheStartWindow)
{
    FileSystemForcedLines forced;
    BrokerNode a("BusA", NODE_A, ID_A);
    KeepingPeer provider("Provider");
    SendFrom(new RegServiceSig("PeakDetection"), a.pid(), provider.pid());
    // A question of another node, queued behind the registration, already finds the service.
    a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_B, "P5160K", "DEAAB00002");
    BusStandIn::Deliver(a.pid(), NODE_B, RemoteMessage::named(RemoteMessage::SERVICE_REQUEST, 0, "PeakDetection"));
    SentMessage answer;
    ASSERT_TRUE(a.bus.WaitForKind(RemoteMessage::SERVICE_RESPONSE, answer));
    EXPECT_EQ(NODE_B, answer.destination);
    EXPECT_EQ(RemoteMessage::named(RemoteMessage::SERVICE_RESPONSE, 1, "PeakDetection"), answer.bytes);
    EXPECT_EQ(RemoteMessage::CHANNEL, a.bus.channel.load());
    EXPECT_EQ("\n\n----- LIST OF MODULES -----\n\nnode = 255, id = " + ID_A + "\nnode = 7, id = " + ID_B + "\n",
              Dump(forced, a.pid(), 3));
    // A node without the broker attribute is not learned.
    a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 9, "P5160K", "DEAAB00009", 0x20);
    EXPECT_EQ("\n\n----- LIST OF MODULES -----\n\nnode = 255, id = " + ID_A + "\nnode = 7, id = " + ID_B + "\n",
              Dump(forced, a.pid(), 3));
}

TEST(RemoteHandler, ANewNodeIsAskedForEachWantedServiceOnceInAscendingOrder)
{
    BrokerNode a("BusA", NODE_A, ID_A);
    KeepingPeer user("User");
    auto* users = new RegUserSig();
    users->addService("Torvilan");
    users->addService("GPIO");
    SendFrom(users, a.pid(), user.pid());
    auto* again = new RegUserSig(user.pid());
    again->addService("GPIO");
    again->addService("ActualFlow");
    OSUtil::Send(again, a.pid());
    ASSERT_NE(nullptr, user.waitFor<ServiceInfoSig>(1));
    a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_B, "P5160K", "DEAAB00002");
    SentMessage third;
    ASSERT_TRUE(a.bus.WaitForKind(RemoteMessage::SERVICE_REQUEST, third, 2));
    std::vector<std::string> asked;
    for (const SentMessage& message : a.bus.Sent())
    {
        EXPECT_EQ(NODE_B, message.destination);
        asked.push_back(RemoteMessage::name(message.bytes.data()));
    }
    EXPECT_EQ((std::vector<std::string>{"ActualFlow", "GPIO", "Torvilan"}), asked);
}

TEST(RemoteHandler, AUserLearnsTheServiceOfTheOtherNodeAndConnectsToIt)
{
    FileSystemForcedLines forced;
    ProviderAndClient nodes;
    const uint16_t rsid = nodes.Connect();
    // Connection number 1 opened by node 2.
    EXPECT_EQ(0x0042, rsid);
    EXPECT_EQ(0u, nodes.client.waitFor<ConnectSig>()->result);
    EXPECT_EQ("\n\n----- LIST OF SOCKETS -----\n\nrsid = 0x0042, pid = 0x" + [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%X", static_cast<uint32_t>(nodes.client.pid()));
        return std::string(text);
    }() + ", srv = PeakDetection, mod = " + ID_B + "\n1 ids used of 511\n",
              Dump(forced, nodes.a.pid(), 0));

    // A wrapper from the client reaches the provider with the provider's end.
    auto* event = new PeakDetEventSig();
    event->rsid = rsid;
    event->event = 5;
    event->eventTime = 0x01020304;
    SendFrom(event, nodes.a.pid(), nodes.client.pid());
    PeakDetEventSig* delivered = nodes.provider.waitFor<PeakDetEventSig>();
    ASSERT_NE(nullptr, delivered);
    EXPECT_EQ(0x8042, delivered->rsid);
    EXPECT_EQ(5, delivered->event);
    EXPECT_EQ(0x01020304u, delivered->eventTime);

    // A plain remote signal from the provider travels whole and reaches the client.
    auto* data = new RemoteAnalogOutDataSig();
    data->rsid = 0x8042;
    data->setValues({7, 0x123456});
    SendFrom(data, nodes.b.pid(), nodes.provider.pid());
    RemoteAnalogOutDataSig* values = nodes.client.waitFor<RemoteAnalogOutDataSig>();
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(0x0042, values->rsid);
    EXPECT_EQ((std::vector<uint32_t>{7, 0x123456}), values->getValues());

    // The client closes; the provider hears of it and both sides forget the socket.
    SendFrom(new DisconnectSig(rsid), nodes.a.pid(), nodes.client.pid());
    DisconnectSig* closed = nodes.provider.waitFor<DisconnectSig>();
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(0x8042, closed->rsid);
    EXPECT_EQ(0u, closed->reason);
    EXPECT_EQ("\n\n----- LIST OF SOCKETS -----\n\n0 ids used of 511\n", Dump(forced, nodes.a.pid(), 0));
    EXPECT_EQ("\n\n----- LIST OF SOCKETS -----\n\n0 ids used of 511\n", Dump(forced, nodes.b.pid(), 0));
}

TEST(RemoteHandler, ANodeThatLeavesClosesItsSocketsAndDropsItsServices)
{
    FileSystemForcedLines forced;
    ProviderAndClient nodes;
    const uint16_t rsid = nodes.Connect();
    ASSERT_EQ(0x0042, rsid);
    // A second connect that the other node never answers.
    SendFrom(new ConnectSig("PeakDetection", ID_B), nodes.a.pid(), nodes.client.pid());
    ASSERT_NE(nullptr, nodes.provider.waitFor<RequestConnectSig>());
    const size_t infos = nodes.client.all<ServiceInfoSig>().size();
    nodes.a.NodeEvent(VeltoGenericNetSig::KIND_NODE_GONE, NODE_B, "P5160K", "DEAAB00002");
    DisconnectSig* closed = nodes.client.waitFor<DisconnectSig>();
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(rsid, closed->rsid);
    EXPECT_EQ(11u, closed->reason);
    // The waiting client learns that its connection failed.
    ConnectSig* failed = nodes.client.waitFor<ConnectSig>(1);
    ASSERT_NE(nullptr, failed);
    EXPECT_EQ(0, failed->rsid);
    EXPECT_EQ(11u, failed->result);
    ServiceInfoSig* update = nodes.client.waitFor<ServiceInfoSig>(infos);
    ASSERT_NE(nullptr, update);
    EXPECT_EQ(0u, update->countModules("PeakDetection"));
    EXPECT_EQ("\n\n----- LIST OF SOCKETS -----\n\n0 ids used of 511\n", Dump(forced, nodes.a.pid(), 0));
    EXPECT_EQ("\n\n----- LIST OF SERVICES -----\n\n\n----- LIST OF BROADCAST SERVICES -----\n\n",
              Dump(forced, nodes.a.pid(), 1));
    // When it comes back, its services are found again.
    nodes.a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_B, "P5160K", "DEAAB00002");
    ServiceInfoSig* found = nodes.client.waitFor<ServiceInfoSig>(infos + 1);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(ID_B, found->moduleId("PeakDetection", 0));
}

TEST(RemoteHandler, ConnectionsInsideOneNodeNumberRoundRobinAndRefuseWithRsidZero)
{
    FileSystemForcedLines forced;
    BrokerNode a("BusA", 3, ID_A);
    a.NodeEvent(VeltoGenericNetSig::KIND_CONNECTED, 3, "P5160K", "DEAAB00001");
    KeepingPeer provider("Provider");
    KeepingPeer client("Client");
    SendFrom(new RegServiceSig("GPIO"), a.pid(), provider.pid());
    const uint16_t expected[] = {0x007F, 0x00BF};
    for (size_t i = 0; i < 2; ++i)
    {
        SendFrom(new ConnectSig("GPIO", ID_A), a.pid(), client.pid());
        RequestConnectSig* request = provider.waitFor<RequestConnectSig>();
        ASSERT_NE(nullptr, request);
        EXPECT_EQ(expected[i] | 0x8000, request->rsid);
        OSUtil::SendAs(provider.take(request), a.pid(), provider.pid());
        ConnectSig* answer = client.waitFor<ConnectSig>(i);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(expected[i], answer->rsid);
    }
    // A refusal: the client gets rsid 0 and result 14, and the number is free again.
    SendFrom(new ConnectSig("GPIO", ID_A), a.pid(), client.pid());
    RequestConnectSig* third = provider.waitFor<RequestConnectSig>();
    ASSERT_NE(nullptr, third);
    third->refused = 1;
    OSUtil::SendAs(provider.take(third), a.pid(), provider.pid());
    ConnectSig* refused = client.waitFor<ConnectSig>(2);
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ(0, refused->rsid);
    EXPECT_EQ(14u, refused->result);
    EXPECT_TRUE(Dump(forced, a.pid(), 0).ends_with("\n2 ids used of 511\n"));

    // Failures answered at once: unknown module, unknown service.
    struct Case
    {
        const char* service;
        std::string module;
        uint32_t result;
    };
    const Case failures[] = {{"GPIO", "P5160K:DEAAB00099", 11}, {"Torvilan", ID_A, 13}};
    size_t answers = 3;
    for (const Case& c : failures)
    {
        SCOPED_TRACE(c.service);
        SendFrom(new ConnectSig(c.service, c.module), a.pid(), client.pid());
        ConnectSig* answer = client.waitFor<ConnectSig>(answers++);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(0, answer->rsid);
        EXPECT_EQ(c.result, answer->result);
    }
}

namespace
{
// A provider that accepts every connection at once.
class Acceptor : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (signalCast<RequestConnectSig>(signal) != nullptr)
            OSUtil::Reply(signal);
        else
            signal->free();
    }
};

// The living signals of the classes that a connection makes and ends.
std::vector<int32_t> LiveConnectionSignals()
{
    return {TraceOS::GetLiveCount(ConnectSig::classId()), TraceOS::GetLiveCount(RequestConnectSig::classId()),
            TraceOS::GetLiveCount(DisconnectSig::classId()), TraceOS::GetLiveCount(VeltoGenericDataSig::classId())};
}

// A client on clientBroker that connects to "GPIO" of moduleId and disconnects again, count times, while
// a provider on providerBroker accepts every connection; then every signal made on the way is gone and
// no number is in use.
void Cycle(FileSystemForcedLines& forced, int32_t clientBroker, int32_t providerBroker, const std::string& moduleId,
           int count)
{
    const std::vector<int32_t> before = LiveConnectionSignals();
    Acceptor acceptor;
    ScopedProcess provider(acceptor, "Acceptor");
    SendFrom(new RegServiceSig("GPIO"), providerBroker, provider.pid);
    RecordingProcess cycler;
    std::atomic<int> cycles{0};
    std::atomic<int> failures{0};
    cycler.onSignal = [&](SigBase* signal) {
        if (auto* answer = signalCast<ConnectSig>(signal))
        {
            if (answer->result == 0)
                OSUtil::Send(new DisconnectSig(answer->rsid), clientBroker);
            else
                ++failures;
            if (++cycles < count)
                OSUtil::Send(new ConnectSig("GPIO", moduleId), clientBroker);
        }
        signal->free();
    };
    ScopedProcess cyclerProcess(cycler, "Cycler");
    OSUtil::SendAs(new ConnectSig("GPIO", moduleId), clientBroker, cyclerProcess.pid);
    ASSERT_TRUE(WaitUntil([&] { return cycles.load() == count; }, "the cycles"));
    EXPECT_EQ(0, failures.load());
    for (int32_t broker : {clientBroker, providerBroker})
        EXPECT_TRUE(WaitUntil([&] {
            return Dump(forced, broker, 0) == "\n\n----- LIST OF SOCKETS -----\n\n0 ids used of 511\n";
        }));
    EXPECT_TRUE(WaitUntil([&] { return LiveConnectionSignals() == before; }, "the signals ended"));
}
}  // namespace

TEST(RemoteHandler, TenThousandCyclesWrapTheNumbersAndLeaveNoSignalBehind)
{
    FileSystemForcedLines forced;
    {
        SCOPED_TRACE("inside one node");
        BrokerNode a("BusA", 3, ID_A);
        Cycle(forced, a.pid(), a.pid(), ID_A, 10000);
    }
    {
        SCOPED_TRACE("across nodes");
        TwoNodes nodes;
        Cycle(forced, nodes.a.pid(), nodes.b.pid(), ID_B, 10000);
    }
}

TEST(RemoteHandler, AllNumbersInUseAnswer18)
{
    FileSystemForcedLines forced;
    BrokerNode a("BusA", 3, ID_A);
    KeepingPeer client("Client");
    Acceptor acceptor;
    ScopedProcess provider(acceptor, "Acceptor");
    SendFrom(new RegServiceSig("GPIO"), a.pid(), provider.pid);
    for (int i = 0; i < 511; ++i)
        SendFrom(new ConnectSig("GPIO", ID_A), a.pid(), client.pid());
    ASSERT_NE(nullptr, client.waitFor<ConnectSig>(510));
    SendFrom(new ConnectSig("GPIO", ID_A), a.pid(), client.pid());
    ConnectSig* none = client.waitFor<ConnectSig>(511);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(18u, none->result);
    EXPECT_EQ(0, none->rsid);
    // One number given back is the next one handed out.
    const uint16_t freed = client.all<ConnectSig>()[100]->rsid;
    SendFrom(new DisconnectSig(freed), a.pid(), client.pid());
    SendFrom(new ConnectSig("GPIO", ID_A), a.pid(), client.pid());
    ConnectSig* again = client.waitFor<ConnectSig>(512);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(freed, again->rsid);
}

TEST(RemoteHandler, WireInputThatDoesNotFitIsDroppedAndTheBrokerRunsOn)
{
    FileSystemForcedLines forced;
    ProviderAndClient nodes;
    const uint16_t rsid = nodes.Connect();
    ASSERT_EQ(0x0042, rsid);
    const size_t answersBefore = nodes.b.bus.Sent().size();
    const Bytes dropped[] = {
        {0x00},                                                    // no kind
        {0x00, 0x04, 0x00, 0x42},                                  // CONNECT_RESPONSE without result
        {0x00, 0x05, 0x80},                                        // DISCONNECT without rsid
        {0x00, 0x03, 0x80, 0x42, 'G'},                             // CONNECT_REQUEST without its name field
        {0x00, 0x0D, 0x01},                                        // BROADCAST without payload
        {0x00, 0x06, 0x00},                                        // UNKNOWN_RMID without the returned kind
        {0x00, 0x02, 0x80, 0x42, 0x00, 0x0A, 1, 2, 3},             // wrapper shorter than its length field
        {0x00, 0xFF, 0x80, 0x42, 0x00, 0x0A, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0},  // rmid 255, length 10 in 17 bytes
        {0x00, 0xFF, 0x80, 0x42, 0x00, 0x02, 0, 0},                // rmid 255 without a class number
        {0x00, 0xFF, 0x80, 0x42, 0x00, 0x04, 0, 0, 0x7F, 0x00},    // rmid 255 of a class that is not known
        {0x00, 0x05, 0x80, 0x42, 0x00, 0x00},                      // DISCONNECT of node A's socket, but from node 9
    };
    for (const Bytes& message : dropped)
        BusStandIn::Deliver(nodes.b.pid(), &message == &dropped[10] ? 9 : NODE_A, message);
    // A rmid of no kind from a known node comes back as UNKNOWN_RMID; from an unknown node it is dropped.
    BusStandIn::Deliver(nodes.b.pid(), 9, {0x00, 0x0E, 0x55});
    BusStandIn::Deliver(nodes.b.pid(), NODE_A, {0x00, 0x0E, 0x55});
    SentMessage unknown;
    ASSERT_TRUE(nodes.b.bus.WaitForKind(RemoteMessage::UNKNOWN_RMID, unknown));
    EXPECT_EQ(NODE_A, unknown.destination);
    EXPECT_EQ((Bytes{0x00, 0x06, 0x00, 0x0E, 0x55}), unknown.bytes);
    EXPECT_EQ(answersBefore + 1, nodes.b.bus.Sent().size());
    EXPECT_TRUE(nodes.provider.all<DisconnectSig>().empty());
    EXPECT_TRUE(nodes.provider.all<RemoteAnalogOutDataSig>().empty());

    // A CONNECT_REQUEST from a node that the broker has not learned is answered with 11; one without
    // the side bit, or with another node's bits, or for an end in use, is dropped.
    BusStandIn::Deliver(nodes.b.pid(), 9, RemoteMessage::named(RemoteMessage::CONNECT_REQUEST, 0x8049, "PeakDetection"));
    SentMessage refusal;
    ASSERT_TRUE(nodes.b.bus.WaitForKind(RemoteMessage::CONNECT_RESPONSE, refusal, 1));
    EXPECT_EQ(9u, refusal.destination);
    EXPECT_EQ(RemoteMessage::socketControl(RemoteMessage::CONNECT_RESPONSE, 0x0049, 11), refusal.bytes);
    for (uint16_t bad : {uint16_t{0x0082}, uint16_t{0x8083}, uint16_t{0x8042}})
        BusStandIn::Deliver(nodes.b.pid(), NODE_A, RemoteMessage::named(RemoteMessage::CONNECT_REQUEST, bad, "PeakDetection"));
    // A CONNECT_RESPONSE for a socket that no longer waits changes nothing.
    BusStandIn::Deliver(nodes.a.pid(), NODE_B, RemoteMessage::socketControl(RemoteMessage::CONNECT_RESPONSE, rsid, 14));
    // The connection still carries signals both ways.
    auto* event = new PeakDetEventSig();
    event->rsid = rsid;
    SendFrom(event, nodes.a.pid(), nodes.client.pid());
    ASSERT_NE(nullptr, nodes.provider.waitFor<PeakDetEventSig>());
    EXPECT_TRUE(nodes.provider.all<RequestConnectSig>().empty());
    EXPECT_EQ(1u, nodes.client.all<ConnectSig>().size());
    EXPECT_EQ(2u, nodes.b.bus.CountKind(RemoteMessage::CONNECT_RESPONSE));
}

TEST(RemoteHandler, ASocketMessageOnlyComesFromTheNodeOfItsSocket)
{
    ProviderAndClient nodes;
    const uint16_t rsid = nodes.Connect();
    ASSERT_EQ(0x0042, rsid);
    // Node 9 is known, but the socket's other end is node 7.
    nodes.a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 9, "P5160K", "DEAAB00009");
    const Bytes payload = {0x00, 0x07, 0x00, 0x00, 0x00, 0x01};
    BusStandIn::Deliver(nodes.a.pid(), 9, RemoteMessage::socketPayload(WRAPPER_EVENT, rsid, payload));
    BusStandIn::Deliver(nodes.a.pid(), 9, RemoteMessage::socketControl(RemoteMessage::DISCONNECT, rsid, 0));
    BusStandIn::Deliver(nodes.a.pid(), NODE_B, RemoteMessage::socketPayload(WRAPPER_EVENT, rsid, payload));
    PeakDetEventSig* event = nodes.client.waitFor<PeakDetEventSig>();
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(7, event->event);
    EXPECT_EQ(1u, nodes.client.all<PeakDetEventSig>().size());
    EXPECT_TRUE(nodes.client.all<DisconnectSig>().empty());
}

TEST(RemoteHandler, ABroadcastGoesToEveryNodeAndToEachListenerThere)
{
    TwoNodes nodes;
    KeepingPeer first("First");
    KeepingPeer second("Second");
    for (KeepingPeer* listener : {&first, &second, &first})
    {
        auto* user = new RegUserSig();
        user->addService("FC_Broadcast", false, true);
        SendFrom(user, nodes.b.pid(), listener->pid());
    }
    ASSERT_NE(nullptr, first.waitFor<ServiceInfoSig>(1));
    KeepingPeer sender("Sender");
    SendFrom(new FCClusterBroadcastSig(1, 42), nodes.a.pid(), sender.pid());
    SentMessage sent;
    ASSERT_TRUE(nodes.a.bus.WaitForKind(BROADCAST, sent));
    EXPECT_EQ(RemoteMessage::EVERY_NODE, sent.destination);
    EXPECT_EQ((Bytes{0x00, 0x0D, 0x01, 0x00, 0x01, 0x00, 0x2A}), sent.bytes);
    for (KeepingPeer* listener : {&first, &second})
    {
        FCClusterBroadcastSig* got = listener->waitFor<FCClusterBroadcastSig>();
        ASSERT_NE(nullptr, got);
        EXPECT_EQ(1, got->event);
        EXPECT_EQ(42, got->value);
    }
    // An id that no listener registered is dropped.
    BusStandIn::Deliver(nodes.b.pid(), NODE_A, {0x00, 0x0D, 0x02, 0x00, 0x01, 0x00, 0x2A});
    SendFrom(new FCClusterBroadcastSig(2, 1), nodes.a.pid(), sender.pid());
    // Each listener takes its copies on its own thread, in the order the node sent them: a listener
    // registered twice that got the first broadcast twice would hold it again before the second one.
    for (KeepingPeer* listener : {&first, &second})
    {
        FCClusterBroadcastSig* next = listener->waitFor<FCClusterBroadcastSig>(1);
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(2, next->event);
    }
}

// The bus gives a message to every node that fits into one frame as the frame's eight data bytes: a
// broadcast is read from the front of its payload, and the zeros behind it are the frame's padding.
TEST(RemoteHandler, ABroadcastInOneFrameIsReadWithoutThePaddingBehindIt)
{
    TwoNodes nodes;
    KeepingPeer listener("Listener");
    auto* user = new RegUserSig();
    user->addService("FC_Broadcast", false, true);
    SendFrom(user, nodes.b.pid(), listener.pid());
    ASSERT_NE(nullptr, listener.waitFor<ServiceInfoSig>());
    const Bytes messages[] = {
        {0x00, 0x0D, 0x01, 0x00, 0x01, 0x01, 0x2C, 0x00},        // padded to the frame: read
        {0x00, 0x0D, 0x01, 0x00, 0x01, 0x00, 0x07, 0x55},        // other bytes behind the fields: dropped
        {0x00, 0x0D, 0x01, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00},  // longer than a frame: dropped
        {0x00, 0x0D, 0x01, 0x00, 0x01, 0x00},                    // too short: dropped
        {0x00, 0x0D, 0x01, 0x00, 0x02, 0x00, 0x01},              // exact: read
    };
    for (const Bytes& message : messages)
        BusStandIn::Deliver(nodes.b.pid(), NODE_A, message);
    // The broker hands the listener the broadcasts in the order they came.
    ASSERT_NE(nullptr, listener.waitFor<FCClusterBroadcastSig>(1));
    ASSERT_TRUE(listener.drain());
    std::vector<std::pair<int, int>> got;
    for (const FCClusterBroadcastSig* broadcast : listener.all<FCClusterBroadcastSig>())
        got.emplace_back(broadcast->event, broadcast->value);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 300}, {2, 1}}), got);
}

TEST(RemoteHandler, TheServicesChangedCallbackRunsOnceAfterTheLastWatchedChange)
{
    static std::atomic<int> changes{0};
    changes = 0;
    ManualTimers timers;
    BrokerNode a("BusA", NODE_A, ID_A, [] { ++changes; });
    KeepingPeer user("User");
    auto* users = new RegUserSig();
    users->addService("GPIO", true, false);
    SendFrom(users, a.pid(), user.pid());
    KeepingPeer provider("Provider");
    ASSERT_NE(nullptr, user.waitFor<ServiceInfoSig>());
    SendFrom(new RegServiceSig("GPIO"), a.pid(), provider.pid());
    ASSERT_NE(nullptr, user.waitFor<ServiceInfoSig>(1));
    a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_B, "P5160K", "DEAAB00002");
    BusStandIn::Deliver(a.pid(), NODE_B, RemoteMessage::named(RemoteMessage::SERVICE_PUSH, 1, "GPIO"));
    ASSERT_NE(nullptr, user.waitFor<ServiceInfoSig>(2));
    // The broker tells its users first and sets its watch timer after.
    ASSERT_TRUE(WaitUntil([&] { return timers.Timers().size() == 2; })) << timers.Timers().size();
    const std::vector<ManualTimers::Timer> set = timers.Timers();
    EXPECT_EQ(2000u, set[1].timeMs);
    EXPECT_TRUE(set[0].killed);
    EXPECT_FALSE(set[1].killed);
    // The killed timer's expiry changes nothing; the running one calls back once.
    OSUtil::Send(new TimeOverSignal(0, set[0].handle, 2000, 1), a.pid());
    OSUtil::Send(new TimeOverSignal(0, set[1].handle, 2000, 1), a.pid());
    OSUtil::Send(new TimeOverSignal(0, set[1].handle, 2000, 1), a.pid());
    EXPECT_TRUE(WaitUntil([] { return changes.load() == 1; }));
    ServiceInfoSig* latest = user.waitFor<ServiceInfoSig>(2);
    EXPECT_EQ(ID_A + ";" + ID_B, latest->services.at(0).modules);
}

TEST(RemoteHandler, QueriesAndTablesAnswerAsTheyShould)
{
    FileSystemForcedLines forced;
    BrokerNode a("BusA", NODE_A, ID_A);
    KeepingPeer peer("Peer");
    auto* empty = new RemoteInstructionSig(0, "");
    SendFrom(empty, a.pid(), peer.pid());
    RemoteInstructionSig* none = peer.waitFor<RemoteInstructionSig>();
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(1u, none->resultFlag);
    EXPECT_EQ("", none->result);
    SendFrom(new RegServiceSig("GPIO"), a.pid(), peer.pid());
    SendFrom(new RegServiceSig("GPIO"), a.pid(), peer.pid());
    SendFrom(new RegServiceSig("Torvilan"), a.pid(), peer.pid());
    auto* user = new RegUserSig();
    user->addService("PeakDetection_2");
    SendFrom(user, a.pid(), peer.pid());
    ASSERT_NE(nullptr, peer.waitFor<ServiceInfoSig>());
    struct Case
    {
        uint32_t kind;
        const char* name;
        const char* result;
        uint32_t flag;
    };
    const Case cases[] = {{0, "", "GPIO;Torvilan", 1}, {0, "GPIO", "GPIO", 1}, {0, "GPI", "", 0},
                          {1, "Torvilan", "P5160K:DEAAB00001", 1}, {1, "Nothing", "", 0}, {2, "GPIO", "", 0}};
    size_t index = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SendFrom(new RemoteInstructionSig(c.kind, c.name), a.pid(), peer.pid());
        RemoteInstructionSig* answer = peer.waitFor<RemoteInstructionSig>(index++);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(c.flag, answer->resultFlag);
        EXPECT_EQ(c.result, answer->result);
    }
    char pid[16];
    std::snprintf(pid, sizeof pid, "%x", static_cast<uint32_t>(peer.pid()));
    EXPECT_EQ(std::string("\n\n----- LIST OF SERVICES -----\n\npid = 0x") + pid + ", srv = GPIO, mod = " + ID_A +
                  "\npid = 0x" + pid + ", srv = Torvilan, mod = " + ID_A +
                  "\n\n----- LIST OF BROADCAST SERVICES -----\n\n",
              Dump(forced, a.pid(), 1));
    EXPECT_EQ(std::string("\n\n----- LIST OF USERS -----\n\npid = 0x") + pid + ", srv = PeakDetection_2\n",
              Dump(forced, a.pid(), 2));
    EXPECT_EQ("\n", Dump(forced, a.pid(), 4));
}

TEST(RemoteHandler, AWrapperOfAHundredBytesGoesOutAndOneOfMoreStops)
{
    PanicRecorder panics;
    ProviderAndClient nodes;
    const uint16_t rsid = nodes.Connect();
    ASSERT_EQ(0x0042, rsid);
    SendFrom(new SizedWrapperSig(rsid, 101), nodes.a.pid(), nodes.client.pid());
    SendFrom(new SizedWrapperSig(rsid, 100), nodes.a.pid(), nodes.client.pid());
    SentMessage sent;
    ASSERT_TRUE(nodes.a.bus.WaitForKind(WRAPPER_COMMAND, sent));
    ASSERT_EQ(106u, sent.bytes.size());
    EXPECT_EQ((Bytes{0x00, 0x01, 0x80, 0x42, 0x00, 0x64, 0x5A}), Bytes(sent.bytes.begin(), sent.bytes.begin() + 7));
    EXPECT_EQ(1u, nodes.a.bus.CountKind(WRAPPER_COMMAND));
    EXPECT_EQ((std::vector<std::string>{"RemoteHandler: signal size is out of limit"}), panics.Texts());
}

TEST(RemoteHandler, AKnownNodeAnnouncedAsNewIsForgottenFirstAndLearnedOnce)
{
    FileSystemForcedLines forced;
    ProviderAndClient nodes;
    const uint16_t rsid = nodes.Connect();
    ASSERT_EQ(0x0042, rsid);
    const size_t requests = nodes.a.bus.CountKind(RemoteMessage::SERVICE_REQUEST);
    nodes.a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, NODE_B, "P5160K", "DEAAB00002");
    DisconnectSig* closed = nodes.client.waitFor<DisconnectSig>();
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(11u, closed->reason);
    SentMessage asked;
    ASSERT_TRUE(nodes.a.bus.WaitForKind(RemoteMessage::SERVICE_REQUEST, asked, requests));
    EXPECT_EQ("\n\n----- LIST OF MODULES -----\n\nnode = 255, id = " + ID_A + "\nnode = 7, id = " + ID_B + "\n",
              Dump(forced, nodes.a.pid(), 3));
}
