/*
 * Runs a real LanToTavok on the loopback address between TCP clients, which play controllers, and
 * a FakeDispatcher, which records what the transport hands on. A client's frames arrive as
 * TavokSig units and its coming and going as NetworkSig events; units sent to the transport go out
 * to the client and are answered to the sender. When a connection ends, a LanSyncSig travels
 * through the dispatcher and back before the slot is used again. Everything runs asynchronously,
 * so the tests wait for counts to be reached before they look at records.
 */
#include "AsyncTraceLines.h"
#include "FileSystemForcedLines.h"
#include "LanClientListSig.h"
#include "LanCloseSig.h"
#include "LanDebugSig.h"
#include "LanDummySig.h"
#include "LanSyncSig.h"
#include "LanToTavok.h"
#include "LoopbackClient.h"
#include "NetworkSig.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "SocketLayer.h"
#include "StringTokenizer.h"
#include "TavokSig.h"
#include "TimeOverSignal.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace
{
// What the dispatcher was given by the transport.
struct Received
{
    // Tells the two kinds of record apart. The fields of the other kind get fillers: a unit has
    // event and nodeType -1, an event has sid 0 and empty data. The sender is filled in for both.
    bool network;
    int32_t event;  // NetworkSig
    int32_t source;
    uint8_t node;
    int32_t nodeType;  // NetworkSig
    uint32_t sid;      // TavokSig
    std::string data;  // TavokSig
    int32_t sender;    // TavokSig
};

// Stands for the dispatcher: records the units and network events it receives and frees them, and
// sends a receiver's mark back at once. Its handler runs on its own process; the test's thread reads
// what it recorded.
class FakeDispatcher : public RunnableObject
{
public:
    // Creating and starting are separate because pid is the first member: the initialiser runs
    // before the mutex and the lists exist. The process is started in the body, when sigHandler
    // can use them.
    FakeDispatcher() : pid(OSUtil::CreateProcess(this, "FakeTavokDispatcher", 8192, 21, 0, 0))
    {
        OSUtil::StartProcess(pid);
    }
    // The body of the destructor runs before the members are destroyed, so the process is stopped
    // while its mutex and lists still exist.
    ~FakeDispatcher() override { (void)OSUtil::KillProcess(pid); }  // another process, no time limit

    void sigHandler(SigBase* signal) override
    {
        // Marks are handled before the owning handle below is set up, because they are not freed
        // here: they are kept or sent on.
        if (signalCast<LanSyncSig>(signal) != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (holdMarks)
                return heldMarks.push_back(signal);
            // Counting and sending happen under one lock, so a test that sees the new count
            // through MarksBack knows that the mark is already on its way.
            ++marksBack;
            return OSUtil::Send(signal, signal->getAddressee());
        }
        // Whatever gets here is freed on return. That is why the records hold copies of the values
        // and bytes and no pointer to the signal.
        SignalHandle<> owned(signal);
        std::lock_guard<std::mutex> guard(mutex);
        if (auto* unit = signalCast<TavokSig>(signal))
            received.push_back({false, -1, unit->getSource(), unit->getNode(), -1, unit->getSid(), unit->dataAsString(),
                                unit->getSender()});
        else if (auto* event = signalCast<NetworkSig>(signal))
            received.push_back({true, event->getEvent(), event->getSource(), event->getNode(), event->getNodeType(), 0, "",
                                event->getSender()});
    }

    // Keeps the marks from now on, as a stack that has not yet dropped a connection's sockets would.
    void HoldMarks()
    {
        std::lock_guard<std::mutex> guard(mutex);
        holdMarks = true;
    }
    // Sends the kept marks back, and those that come later at once.
    void ReleaseMarks()
    {
        // Clearing the flag and emptying the list under the same lock leaves no gap in which a new
        // mark could be kept after the list has been sent.
        std::lock_guard<std::mutex> guard(mutex);
        holdMarks = false;
        for (SigBase* mark : heldMarks)
        {
            ++marksBack;
            OSUtil::Send(mark, mark->getAddressee());
        }
        heldMarks.clear();
    }
    size_t MarksBack()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return marksBack;
    }
    // Returns a copy, so a test can walk through the records while the dispatcher's process adds
    // more.
    std::vector<Received> Get()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }
    size_t Count(bool network, int32_t event = -1)
    {
        // The event matters only for network records; for units it is ignored. Count(false) is
        // therefore the number of all units so far.
        size_t count = 0;
        for (const Received& r : Get())
            count += r.network == network && (!network || r.event == event) ? 1 : 0;
        return count;
    }
    bool WaitFor(bool network, int32_t event, size_t count)
    {
        // The count runs from the start of the test and never falls, so a second removal, for
        // example, has to be awaited with a count of 2.
        return WaitUntil([&] { return Count(network, event) >= count; });
    }
    // The node of the last event of that kind.
    uint8_t LastNode(int32_t event)
    {
        // Stays 0xFF if no such event has come, a value outside the slots 0 to 4.
        uint8_t node = 0xFF;
        for (const Received& r : Get())
            if (r.network && r.event == event)
                node = r.node;
        return node;
    }

    const int32_t pid;

private:
    std::mutex mutex;
    std::vector<Received> received;
    bool holdMarks = false;
    std::vector<SigBase*> heldMarks;
    size_t marksBack = 0;
};

// The transport on a free port of the loopback address, with its fake dispatcher; woken at once unless
// the test wakes it itself.
class TransportUnderTest
{
public:
    explicit TransportUnderTest(uint32_t requestTimeoutMs = LanToTavok::CONNECTION_REQUEST_TIMEOUT_MS,
                                uint32_t sendTimeoutMs = LanToTavok::SEND_TIMEOUT_MS, bool woken = true)
    {
        // The settings are static and apply to the next transport built. They are set just before
        // the constructor, which has to take them over, and put back right after it, so that a
        // short time-out of one test does not leak into the next. Port 0 lets the system choose a
        // free port.
        LanToTavok::SetPort(0);
        LanToTavok::SetConnectionRequestTimeout(requestTimeoutMs);
        LanToTavok::SetSendTimeout(sendTimeoutMs);
        transport = std::make_unique<LanToTavok>();
        LanToTavok::SetPort(LanToTavok::TAVOK_PORT);
        LanToTavok::SetConnectionRequestTimeout(LanToTavok::CONNECTION_REQUEST_TIMEOUT_MS);
        LanToTavok::SetSendTimeout(LanToTavok::SEND_TIMEOUT_MS);
        pid = transport->createProcess(dispatcher.pid);
        OSUtil::StartProcess(pid);
        // The port is opened by the transport's own process. Until it is known, a client would
        // have nothing to connect to.
        EXPECT_TRUE(WaitUntil([&] { return transport->getListenPort() != 0; }));
        if (woken)
            Wake();
    }
    // The process is stopped first; the members then go in reverse order, the transport before the
    // dispatcher it reports to.
    ~TransportUnderTest()
    {
        (void)OSUtil::KillProcess(pid);  // another process, no time limit
    }
    uint16_t Port() const { return transport->getListenPort(); }
    // As the stack does once its command handler takes connection requests.
    void Wake() const { OSUtil::Send(new LanDummySig(), pid); }

    FakeDispatcher dispatcher;
    std::unique_ptr<LanToTavok> transport;
    int32_t pid = 0;
};

// A controller's end of a connection.
using Client = LoopbackClient;

// A frame starts with its length in two bytes, high byte first, which counts itself; then come two
// bytes for the socket and the data. Here 6 = 2 + 2 + 2. The length is given to the string
// explicitly because the text begins with a zero byte.
const std::string REDCARD("\x00\x06\xFF\xFF\xFF\xFF", 6);

// A unit for the transport to send on a node.
TavokSig* UnitFor(uint8_t node, uint16_t socket, const std::string& text)
{
    // The size is cut to 16 bits, so a text must stay below 65536 bytes; the longest one used here
    // has 4996.
    auto* unit = new TavokSig();
    uint8_t* data = new uint8_t[text.size()];
    std::memcpy(data, text.data(), text.size());
    unit->setData(data, static_cast<uint16_t>(text.size()), true);
    unit->setSource(LanToTavok::LAN_SOURCE);
    unit->setNode(node);
    unit->setSocket(socket);
    return unit;
}

TEST(LanToTavokTest, ConnectionsAreReportedAndUnitsReachTheDispatcher)
{
    TransportUnderTest lan;
    Client client(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 1));
    // Two frames go out in one send, and the transport has to split them by their lengths: 6 bytes
    // for the request and 7 for "ABC". The literal is divided before ABC because those letters
    // would otherwise be read as hex digits.
    client.Send(REDCARD + std::string("\x00\x07\xF8\x00" "ABC", 7));
    ASSERT_TRUE(lan.dispatcher.WaitFor(false, -1, 2));
    client.Close();
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
    const std::vector<Received> received = lan.dispatcher.Get();
    // Later checks index the records, so a wrong number has to end the test here.
    ASSERT_EQ(4u, received.size());
    EXPECT_TRUE(received[0].network);
    EXPECT_EQ(1, received[0].source);
    EXPECT_EQ(0, received[0].node);
    EXPECT_EQ(NetworkSig::CONTROLLER, received[0].nodeType);
    // Socket 0xFFFF, node 0 and source 1. The length and the socket are taken off the front, so
    // the data holds only what follows them.
    EXPECT_EQ(0xFFFF0001u, received[1].sid);
    EXPECT_EQ(std::string("\xFF\xFF"), received[1].data);
    EXPECT_EQ(0xF8000001u, received[2].sid);
    EXPECT_EQ("ABC", received[2].data);
    // The units come from the transport, which the command handler answers for a unit on a socket
    // that does not exist.
    EXPECT_EQ(lan.pid, received[1].sender);
    EXPECT_EQ(lan.pid, received[2].sender);
    EXPECT_EQ(NetworkSig::REMOVED_NODE, received[3].event);
    EXPECT_EQ(1, received[3].source);
    EXPECT_EQ(0, received[3].node);
    EXPECT_EQ(NetworkSig::CONTROLLER, received[3].nodeType);
}

// The port listens from the start, but a controller waits unaccepted, its request unread, until the
// transport is woken; then it is accepted and its request reaches the dispatcher.
TEST(LanToTavokTest, AControllerWaitsUnacceptedUntilTheTransportIsWoken)
{
    TransportUnderTest lan(LanToTavok::CONNECTION_REQUEST_TIMEOUT_MS, LanToTavok::SEND_TIMEOUT_MS, false);
    Client client(lan.Port());
    // The system completes the TCP connection and buffers these bytes although nothing has
    // accepted it yet, so the client does not block.
    client.Send(REDCARD);
    // An accept poll comes now, not at the poll timer's next expiry; the list is answered after it.
    OSUtil::Send(new TimeOverSignal(0, nullptr, LanToTavok::ACCEPT_POLL_MS, 1), lan.pid);
    OSUtil::Send(new LanClientListSig(), lan.pid);
    SignalHandle<LanClientListSig> list = ReceiveSignal<LanClientListSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0u, list->addressCount());
    EXPECT_TRUE(lan.dispatcher.Get().empty());

    lan.Wake();
    ASSERT_TRUE(lan.dispatcher.WaitFor(false, -1, 1));
    const std::vector<Received> received = lan.dispatcher.Get();
    ASSERT_EQ(2u, received.size());
    EXPECT_TRUE(received[0].network);
    EXPECT_EQ(NetworkSig::NEW_NODE, received[0].event);
    EXPECT_EQ(0xFFFF0001u, received[1].sid);
    EXPECT_EQ(std::string("\xFF\xFF"), received[1].data);
}

TEST(LanToTavokTest, FiveConnectionsAtMostAndFreedSlotsAreReused)
{
    AsyncTraceLines lines({"LanToTavok"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    TransportUnderTest lan;
    std::vector<std::unique_ptr<Client>> clients;
    // Each connection is awaited before the next is opened; otherwise the order of the node
    // numbers would not be certain.
    for (int i = 0; i < 5; ++i)
    {
        clients.push_back(std::make_unique<Client>(lan.Port()));
        ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, clients.size()));
        EXPECT_EQ(i, lan.dispatcher.LastNode(NetworkSig::NEW_NODE));
    }
    // With all five slots taken, the connection is closed again and the dispatcher hears nothing
    // of it: the count of new nodes stays at 5.
    Client sixth(lan.Port());
    EXPECT_TRUE(sixth.ClosedByServer());
    EXPECT_EQ(5u, lan.dispatcher.Count(true, NetworkSig::NEW_NODE));

    clients[2]->Close();
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
    EXPECT_EQ(2, lan.dispatcher.LastNode(NetworkSig::REMOVED_NODE));
    // The slot is free once the mark behind the connection's end is back.
    ASSERT_TRUE(WaitUntil([&] { return lan.dispatcher.MarksBack() == 1; }));
    Client next(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 6));
    EXPECT_EQ(2, lan.dispatcher.LastNode(NetworkSig::NEW_NODE));
    bool refused = false;
    // Only the start of the line is compared, since the socket number behind it differs from run
    // to run.
    for (const std::string& line : lines.Lines())
        refused = refused || line.starts_with("LanConnection: refusing connection, socket: ");
    EXPECT_TRUE(refused);
}

// Until the stack has dropped the sockets of a connection that ended, its slot takes no new connection:
// the units that still come for its node fail instead of reaching the next controller.
TEST(LanToTavokTest, AClosedSlotTakesNoConnectionUntilTheStackHasDroppedItsSockets)
{
    TransportUnderTest lan;
    // Must come before the first connection ends, or its mark would be sent back at once and slot
    // 0 would be free. With the mark held, the second client gets node 1; after the release the
    // third gets node 0 again.
    lan.dispatcher.HoldMarks();
    auto first = std::make_unique<Client>(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 1));
    first.reset();
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
    Client second(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 2));
    EXPECT_EQ(1, lan.dispatcher.LastNode(NetworkSig::NEW_NODE));
    // Node 0 has no connection now, although its number is still reserved, so the unit comes back
    // as a transmit error.
    OSUtil::Send(UnitFor(0, 0xF800, "late trace text"), lan.pid);
    SignalHandle<TavokSig> answer = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(TavokSig::KIND_TRANSMIT_ERROR, answer->getKind());

    lan.dispatcher.ReleaseMarks();
    ASSERT_TRUE(WaitUntil([&] { return lan.dispatcher.MarksBack() == 1; }));
    Client third(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 3));
    EXPECT_EQ(0, lan.dispatcher.LastNode(NetworkSig::NEW_NODE));
}

TEST(LanToTavokTest, UnitsAreSentAndAnsweredToTheirSender)
{
    TransportUnderTest lan;
    Client client(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 1));
    // Node 0 is connected, node 1 is a free slot and node 5 lies behind the last slot. The last
    // two fail without a send being tried, and getErr stays 0 for them.
    const struct
    {
        uint8_t node;
        int32_t kind;
    } cases[] = {{0, TavokSig::KIND_DONE}, {1, TavokSig::KIND_TRANSMIT_ERROR}, {5, TavokSig::KIND_TRANSMIT_ERROR}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(unsigned{c.node});
        OSUtil::Send(UnitFor(c.node, 0xFFFF, std::string("\xFF\xFF\xF8\x00\xF8\x01\xF8\x02", 8)), lan.pid);
        SignalHandle<TavokSig> answer = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(c.kind, answer->getKind());
        EXPECT_EQ(0, answer->getErr());
    }
    // The client sees the 8 data bytes behind the header: 2 + 2 + 8 = 12, hence the length 0x0C.
    EXPECT_EQ(std::string("\x00\x0C\xFF\xFF\xFF\xFF\xF8\x00\xF8\x01\xF8\x02", 12), client.Read(12));
}

// A controller that takes nothing more is disconnected once a send has found no room for the send
// time-out.
TEST(LanToTavokTest, AControllerThatTakesNothingIsDisconnectedAfterTheSendTimeOut)
{
    // Far more than the buffers of the connection hold.
    constexpr int UNITS = 2000;
    AsyncTraceLines lines({"LanToTavok"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    TransportUnderTest lan(LanToTavok::CONNECTION_REQUEST_TIMEOUT_MS, 200);
    Client client(lan.Port());
    // With its request delivered the client is past the connection request time-out, so the close
    // below has to come from the send time-out of 200 ms.
    client.Send(REDCARD);
    ASSERT_TRUE(lan.dispatcher.WaitFor(false, -1, 1));
    // Each unit makes a frame of 4996 + 4 = 5000 bytes, about 10 MB in all, and the client reads
    // none of it.
    for (int i = 0; i < UNITS; ++i)
        OSUtil::Send(UnitFor(0, 0xF800, std::string(4996, 'u')), lan.pid);
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
    EXPECT_EQ(0, lan.dispatcher.LastNode(NetworkSig::REMOVED_NODE));
    const std::vector<std::string> traced = lines.Lines();
    EXPECT_NE(traced.end(), std::find(traced.begin(), traced.end(),
                                      "WARNING: LanOut_0: the controller takes nothing, connection closed"));
    // The first units went into the connection's buffers; the sender answered them done.
    SignalHandle<TavokSig> first = ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(TavokSig::KIND_DONE, first->getKind());
    // The answers went to the test's own process, whose queue outlives this test. Those already
    // there are removed so that a later test does not take one for its own.
    while (ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT) != nullptr)
    {
    }
}

NetworkSig* NetworkRequest(uint8_t node, int32_t event)
{
    // Source and node type are the ones the transport reports itself; a caller varies just the
    // node and the event.
    auto* request = new NetworkSig();
    request->setSource(LanToTavok::LAN_SOURCE);
    request->setNode(node);
    request->setNodeType(NetworkSig::CONTROLLER);
    request->setEvent(event);
    return request;
}

TEST(LanToTavokTest, ADropRequestClosesTheConnection)
{
    AsyncTraceLines lines({"LanToTavok"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    TransportUnderTest lan;
    Client first(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 1));
    Client second(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 2));
    // Requests for a free slot and for other events are ignored.
    OSUtil::Send(NetworkRequest(4, NetworkSig::DROP), lan.pid);
    OSUtil::Send(NetworkRequest(0, NetworkSig::REMOVED_NODE), lan.pid);
    OSUtil::Send(NetworkRequest(1, NetworkSig::DROP), lan.pid);
    EXPECT_TRUE(second.ClosedByServer());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
    EXPECT_EQ(1, lan.dispatcher.LastNode(NetworkSig::REMOVED_NODE));
    // The other connection must have survived: its request still gets through, and the count of
    // removed nodes stays at 1.
    first.Send(REDCARD);
    ASSERT_TRUE(lan.dispatcher.WaitFor(false, -1, 1));
    EXPECT_EQ(1u, lan.dispatcher.Count(true, NetworkSig::REMOVED_NODE));
    bool traced = false;
    for (const std::string& line : lines.Lines())
        traced = traced || line.starts_with("LanConnection: TAVOK closes socket: ");
    EXPECT_TRUE(traced);
}

TEST(LanToTavokTest, AnInvalidFrameLengthEndsTheConnection)
{
    // Length 0 and 3 are below the 4 bytes that length and socket take by themselves, and 0x1389
    // is 5001. In the second case only 3 bytes are sent and the client stays connected, so the
    // length has to be judged without waiting for a fourth byte.
    const struct
    {
        std::string bytes;
        std::string line;
    } cases[] = {
        {std::string("\x00\x00\x00\x00", 4), "WARNING: LanIn_0: invalid frame length 0, connection closed"},
        {std::string("\x00\x03\x00", 3), "WARNING: LanIn_0: invalid frame length 3, connection closed"},
        {std::string("\x13\x89\x00\x00", 4), "WARNING: LanIn_0: invalid frame length 5001, connection closed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        AsyncTraceLines lines({"LanToTavok"}, TraceScope::ASYNC | TraceScope::LEVEL1);
        TransportUnderTest lan;
        Client client(lan.Port());
        client.Send(REDCARD + c.bytes);
        EXPECT_TRUE(client.ClosedByServer());
        ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
        // Only the valid request in front of the bad frame has become a unit.
        EXPECT_EQ(1u, lan.dispatcher.Count(false));
        const std::vector<std::string> traced = lines.Lines();
        EXPECT_NE(traced.end(), std::find(traced.begin(), traced.end(), c.line));
    }
}

TEST(LanToTavokTest, AConnectionWithoutConnectionRequestIsClosed)
{
    AsyncTraceLines lines({"LanToTavok"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    // Waiting for the first client's unit gives it node 0 and a request in time, so the silent
    // client gets node 1, and the warning names LanIn_1.
    TransportUnderTest lan(200);
    Client asking(lan.Port());
    asking.Send(REDCARD);
    ASSERT_TRUE(lan.dispatcher.WaitFor(false, -1, 1));
    // The silent one connects after the request of the first: its time-out ends after the first's.
    Client silent(lan.Port());
    EXPECT_TRUE(silent.ClosedByServer());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
    EXPECT_EQ(1, lan.dispatcher.LastNode(NetworkSig::REMOVED_NODE));
    // The first is still read after its time-out has passed.
    asking.Send(REDCARD);
    ASSERT_TRUE(lan.dispatcher.WaitFor(false, -1, 2));
    EXPECT_EQ(1u, lan.dispatcher.Count(true, NetworkSig::REMOVED_NODE));
    const std::vector<std::string> traced = lines.Lines();
    EXPECT_NE(traced.end(), std::find(traced.begin(), traced.end(),
                                      "WARNING: LanIn_1: no connection request within 200 ms, connection closed"));
}

TEST(LanToTavokTest, ClientListHoldsThePeerAddresses)
{
    TransportUnderTest lan;
    Client first(lan.Port());
    Client second(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 2));
    OSUtil::Send(new LanClientListSig(), lan.pid);
    SignalHandle<LanClientListSig> list = ReceiveSignal<LanClientListSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, list);
    uint32_t address = 0;
    ASSERT_EQ(2u, list->addressCount());
    // Indices run from 0, so with two addresses 1 is the last valid one and 2 is refused.
    EXPECT_TRUE(list->getAddress(1, address));
    EXPECT_EQ(LoopbackAddress(), address);
    EXPECT_FALSE(list->getAddress(2, address));
}
// Runs the debug-shell command with that usage text; false when there is none.
bool CallShell(const std::string& usage)
{
    // Commands are found by their exact usage text and called without arguments. The result says
    // only that the command exists; a call that does not succeed is reported by the EXPECT.
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        if (usage == function->getUsage())
        {
            StringTokenizer arguments("");
            EXPECT_EQ(TraceFunction::SUCCESS, function->call(arguments));
            return true;
        }
    }
    return false;
}

TEST(LanToTavokTest, ShellListsTheConnections)
{
    FileSystemForcedLines forced;
    TransportUnderTest lan;
    const std::vector<std::string> header = {"Open LAN Connections", "Node, Socket, Peer-Addr, Peer-Port",
                                             "----------------------------------"};
    ASSERT_TRUE(CallShell("LanConList()"));
    // The list is written asynchronously, so the test waits for the number of lines: 3 for the
    // header alone, 4 with one connection. Take empties the store, which lets the second wait
    // count from zero.
    ASSERT_TRUE(WaitUntil([&] { return forced.Get().size() >= 3; }));
    EXPECT_EQ(header, forced.Take());

    Client client(lan.Port());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::NEW_NODE, 1));
    ASSERT_TRUE(CallShell("LanConList()"));
    ASSERT_TRUE(WaitUntil([&] { return forced.Get().size() >= 4; }));
    const std::vector<std::string> lines = forced.Take();
    EXPECT_EQ(header, std::vector<std::string>(lines.begin(), lines.begin() + 3));
    // Only the node and the peer address are predictable; the socket number and the peer's port
    // change with each run.
    EXPECT_TRUE(lines[3].starts_with("0, ")) << lines[3];
    EXPECT_NE(std::string::npos, lines[3].find(", 127.0.0.1, ")) << lines[3];

    ASSERT_TRUE(CallShell("LanConShutdown()"));
    EXPECT_TRUE(client.ClosedByServer());
    ASSERT_TRUE(lan.dispatcher.WaitFor(true, NetworkSig::REMOVED_NODE, 1));
}

TEST(LanSignalsTest, EveryClassIsRegisteredByNameAndId)
{
    const struct
    {
        const char* name;
        uint32_t classId;
    } cases[] = {
        {"NetworkSig", NetworkSig::classId()},   {"LanCloseSig", LanCloseSig::classId()},
        {"LanDummySig", LanDummySig::classId()}, {"LanDebugSig", LanDebugSig::classId()},
        {"LanSyncSig", LanSyncSig::classId()},
        {"LanClientListSig", LanClientListSig::classId()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TypedObject> byName(SignalRegistry::instance().createByName(c.name));
        ASSERT_NE(nullptr, byName);
        EXPECT_EQ(c.classId, byName->getType().getClassId());
        std::unique_ptr<TypedObject> byId(SignalRegistry::instance().create(c.classId));
        ASSERT_NE(nullptr, byId);
    }
    // Source 255 is not the LAN source 1, and node 255 is none of the slots 0 to 4, so an event
    // left unfilled matches no connection.
    NetworkSig fresh;
    EXPECT_EQ(255, fresh.getSource());
    EXPECT_EQ(255, fresh.getNode());
    EXPECT_EQ(3, fresh.getNodeType());
    EXPECT_EQ(5, fresh.getEvent());
    EXPECT_EQ(0, fresh.getAttributes());
}
}  // namespace
