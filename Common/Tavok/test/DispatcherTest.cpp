/*
 * Runs a real Dispatcher in its own process and checks where the signals sent to it come out: at
 * the handler, back at the test's process, or as a trace line. The dispatcher works
 * asynchronously, so Settle gives a fixed point after which counts and trace lines can be judged.
 * Sockets change hands through RegSocketSig and UnregSocketSig, and a test may delete a socket
 * only while the dispatcher does not hold it.
 */
#include "AllocCuSig.h"
#include "AsyncTraceLines.h"
#include "CommandHandlerFixture.h"
#include "ControllerRecord.h"
#include "Dispatcher.h"
#include "LanSyncSig.h"
#include "LocalSocket.h"
#include "NetworkSig.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "RemoteSocket.h"
#include "ShellSig.h"
#include "TavokEventRegSig.h"
#include "TraceForced.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"

namespace
{
// An id packs the socket into the upper 16 bits, the node into the next 8 and the source into the
// lowest 8, so this equals MakeSid(1, 1, 0xF800).
constexpr uint32_t LAN_SOCKET = 0xF8000101u;  // socket 0xF800, node 1, LAN

// The forced-trace receiver is a plain function without access to a test object, so its lines live
// at namespace scope. They outlast a test, and the one that fills them has to clear them.
std::mutex forcedLock;
std::vector<std::string> forcedLines;

void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedLock);
    forcedLines.push_back(text);
}

// The dispatcher in a process "TavokDispatcher" with a fake command handler; the test's process stands
// for the transports and for the handler's registrations.
struct DispatcherTest : testing::Test
{
    DispatcherTest() { dispatcher.setHandler(handlerProcess.pid); }

    // A local socket of the controller on LAN node 1, registered; the registry owns it from then on.
    LocalSocket* Register(uint32_t extSid, uint32_t intSid, bool expected = true)
    {
        // With expected false the dispatcher has refused the socket, and the caller still owns it
        // and must delete it. The call returns after the answer, so a unit routed next finds a
        // registered socket in place.
        auto* socket = new LocalSocket(1, 1, false);
        socket->setName("G1234A:DE001:IN");
        socket->setSids(extSid, intSid);
        auto* registration = new RegSocketSig();
        registration->setSocket(socket);
        OSUtil::Send(registration, dispatcherProcess.pid);
        SignalHandle<RegSocketSig> back = ReceiveSignal<RegSocketSig>(WAIT_UNTIL_BOUND_MS);
        EXPECT_TRUE(back && back->getSocket() == socket);
        EXPECT_EQ(expected, back && back->isRegistered());
        return socket;
    }
    void Route(TavokSig* unit) { OSUtil::Send(unit, dispatcherProcess.pid); }
    // Every signal sent before has been handled once the dispatcher answers an unregistration (of an id
    // that nothing has).
    void Settle()
    {
        // The id is 0xF0000004. The null socket in the answer confirms that nothing was registered
        // under it, so the barrier itself removes no socket of a test.
        auto* unregistration = new UnregSocketSig();
        unregistration->setSid(MakeSid(4, 0, 0xF000));
        OSUtil::Send(unregistration, dispatcherProcess.pid);
        SignalHandle<UnregSocketSig> back = ReceiveSignal<UnregSocketSig>(WAIT_UNTIL_BOUND_MS);
        EXPECT_TRUE(back && back->getSocket() == nullptr);
    }

    // Each process is declared after the object it runs. Destruction goes in reverse, so the
    // dispatcher's process goes before the dispatcher, and the handler's process before the
    // collector.
    SignalCollector handler;
    ScopedProcess handlerProcess{handler, "FakeHandler"};
    Dispatcher dispatcher;
    ScopedProcess dispatcherProcess{dispatcher, "TavokDispatcher"};
};

TEST_F(DispatcherTest, ControlTrafficBetweenNodesGoesToTheHandlerFromTheBusOnly)
{
    AsyncTraceLines lines({"TavokDspDat"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    for (uint16_t socket : {TavokSig::SOCKET_CONTROL_FORWARD, TavokSig::SOCKET_CONTROL_ROUTED})
    {
        SCOPED_TRACE(socket);
        // Source 0 is the bus. The handler receives the very signal that was sent, not a copy.
        TavokSig* unit = MakeUnit({7, 0, 1}, MakeSid(0, 4, socket));
        Route(unit);
        SignalHandle<TavokSig> passed = handler.TakeOne<TavokSig>();
        EXPECT_EQ(unit, passed.get());
        EXPECT_EQ((Bytes{7, 0, 1}), DataOf(*passed));
    }
    // The same sockets with sources 1 and 2. These units give the sender no answer, so only Settle
    // tells when they have been handled. Socket 0xFFFD, node 2 and source 1 make the Sid
    // 0xfffd0201 of the first warning.
    Route(MakeUnit({7, 0, 1}, MakeSid(1, 2, TavokSig::SOCKET_CONTROL_FORWARD)));
    Route(MakeUnit({10, 0xF8, 0, 0, 1}, MakeSid(2, 0, TavokSig::SOCKET_CONTROL_ROUTED)));
    Settle();
    EXPECT_EQ(0u, handler.Count());
    EXPECT_EQ((std::vector<std::string>{
                  "WARNING: TavokDspDat, control message between nodes from a controller dropped, Sid 0xfffd0201, "
                  "source 1, node 2",
                  "WARNING: TavokDspDat, control message between nodes from a controller dropped, Sid 0xfffe0002, "
                  "source 2, node 0"}),
              lines.Lines());
}

// A socket towards a module across the bus is started by the dispatcher as it registers it: its grant of
// two answers goes to the bus transport, counted before the registration comes back, so that an answer
// the grant allows is never routed to a socket that has no credit for it yet.
TEST_F(DispatcherTest, ARemoteSocketIsStartedAndItsGrantCountedAsItIsRegistered)
{
    ControllerRecord controller{0x1234, 1, 1};
    auto* socket = new RemoteSocket(3, 1);
    const int32_t self = OSUtil::GetCurrentPid();
    socket->setName("G7777A:DE002:IN");
    socket->setCid(0x1234);
    // Both pids are the test's own, so the grant sent towards the bus arrives here.
    socket->setPids(self, self);
    socket->setSids(0xF8050101u, 0x18020500u);
    socket->attachController(&controller);
    auto* registration = new RegSocketSig();
    registration->setSocket(socket);
    OSUtil::Send(registration, dispatcherProcess.pid);

    SignalHandle<TavokSig> grant = ReceiveSignal<TavokSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_TRUE(grant);
    EXPECT_EQ(TavokSig::SOCKET_FLOW, grant->getSocket());
    // The grant is one flow entry of three bytes: 0x1802 is the socket part of the internal id
    // 0x18020500, and the last byte is the count. The same 2 must stand in getIntRx once the
    // registration is back.
    EXPECT_EQ(std::string("\x18\x02\x02", 3), grant->dataAsString());
    SignalHandle<RegSocketSig> back = ReceiveSignal<RegSocketSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_TRUE(back && back->isRegistered());
    EXPECT_EQ(2, socket->getIntRx());

    // Unregistering by the external id returns the pointer and ends the dispatcher's hold on the
    // socket; deleting it earlier would leave the dispatcher with a dangling pointer.
    auto* unregistration = new UnregSocketSig();
    unregistration->setSid(0xF8050101u);
    OSUtil::Send(unregistration, dispatcherProcess.pid);
    SignalHandle<UnregSocketSig> gone = ReceiveSignal<UnregSocketSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_TRUE(gone && gone->getSocket() == socket);
    delete socket;
}

TEST_F(DispatcherTest, FlowFrameEntriesReachTheirSockets)
{
    AsyncTraceLines lines({"TavokDspFlw"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    Register(LAN_SOCKET, LAN_SOCKET);
    // An entry has two bytes for the socket and one for the number of triggers. The first gives
    // socket 0xF800 two triggers, the second names the unregistered socket 0xF801, and the single
    // 0xF8 left over is too short for an entry and is not traced.
    Route(MakeUnit({0xF8, 0x00, 0x02, 0xF8, 0x01, 0x01, 0xF8}, MakeSid(1, 1, TavokSig::SOCKET_FLOW)));
    Route(MakeUnit({0xF8, 0x00, 0x00}, MakeSid(1, 1, TavokSig::SOCKET_FLOW)));  // a heartbeat: level 2 only
    // With these two kinds the bytes are not treated as received entries, so no line reports one
    // trigger. Done stays silent, a transmit error gives a warning.
    Route(MakeUnit({0xF8, 0x00, 0x01}, MakeSid(1, 1, TavokSig::SOCKET_FLOW), TavokSig::KIND_DONE));
    Route(MakeUnit({0xF8, 0x00, 0x01}, MakeSid(1, 1, TavokSig::SOCKET_FLOW), TavokSig::KIND_TRANSMIT_ERROR));
    Settle();
    EXPECT_EQ((std::vector<std::string>{
                  "TavokDspFlw, received trigger, Sid 0xf8000101, triggers 2, source 1, node 1",
                  "TavokDspFlw, trigger for unknown socket, Sid 0xf8010101, source 1, node 1",
                  "WARNING: TavokDspFlw, flow socket transmit error, Sid 0xffff0101, source 1, node 1"}),
              lines.Lines());
}

TEST_F(DispatcherTest, HeartbeatEntryIsTracedOnTheSecondLevel)
{
    AsyncTraceLines lines({"TavokDspFlw"}, TraceScope::ASYNC | TraceScope::LEVEL2);
    Register(LAN_SOCKET, LAN_SOCKET);
    Route(MakeUnit({0xF8, 0x00, 0x00}, MakeSid(1, 1, TavokSig::SOCKET_FLOW)));
    Settle();
    EXPECT_EQ(std::vector<std::string>{"TavokDspFlw, received trigger, Sid 0xf8000101, triggers 0, source 1, node 1"},
              lines.Lines());
}

TEST_F(DispatcherTest, RedCardAsksTheHandlerForAConnection)
{
    // Of these two payloads only 0xFF 0xFF asks for a connection. If the first unit did so too, a
    // second signal would remain at the handler and the final count would not be 0.
    Route(MakeUnit({0x00, 0x01}, MakeSid(1, 3, TavokSig::SOCKET_FLOW)));
    Route(MakeUnit({0xFF, 0xFF}, MakeSid(1, 3, TavokSig::SOCKET_FLOW)));
    SignalHandle<RedcardSig> redcard = handler.TakeOne<RedcardSig>();
    ASSERT_TRUE(redcard);
    EXPECT_EQ(1, redcard->getSource());
    EXPECT_EQ(3, redcard->getNode());
    Settle();
    EXPECT_EQ(0u, handler.Count());
}

// A LAN receiver's mark reaches the handler behind what the units before it gave the handler.
TEST_F(DispatcherTest, AReceiversMarkFollowsItsUnitsToTheHandler)
{
    Route(MakeUnit({0xFF, 0xFF}, MakeSid(1, 3, TavokSig::SOCKET_FLOW)));
    auto* mark = new LanSyncSig();
    mark->setAddressee(0x1234);
    OSUtil::Send(mark, dispatcherProcess.pid);
    EXPECT_TRUE(handler.TakeOne<RedcardSig>());
    SignalHandle<LanSyncSig> passed = handler.TakeOne<LanSyncSig>();
    ASSERT_EQ(mark, passed.get());
    EXPECT_EQ(0x1234, passed->getAddressee());
}

// A mark back from the handler goes on to its addressee, behind what the handler sent before it.
TEST_F(DispatcherTest, AMarkFromTheHandlerGoesToItsAddressee)
{
    auto* mark = new LanSyncSig();
    mark->setAddressee(OSUtil::GetCurrentPid());
    // SendAs makes the handler the sender. A mark sent by the test's own process, as in the test
    // above, goes to the handler instead.
    OSUtil::SendAs(mark, dispatcherProcess.pid, handlerProcess.pid);
    SignalHandle<LanSyncSig> back = ReceiveSignal<LanSyncSig>(WAIT_UNTIL_BOUND_MS);
    ASSERT_EQ(mark, back.get());
    EXPECT_EQ(0u, handler.Count());
}

TEST_F(DispatcherTest, UnitsForUnknownSockets)
{
    AsyncTraceLines lines({"TavokDspDat"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    // A done unit for an unknown socket is only traced. A data unit is traced as well and passed
    // to the handler with its kind changed to KIND_WRONG_SOCKET and the original sender's pid in
    // getErr.
    Route(MakeUnit({1}, MakeSid(1, 2, 0xF900), TavokSig::KIND_DONE));
    TavokSig* data = MakeUnit({'A'}, MakeSid(1, 2, 0xF900));
    Route(data);
    SignalHandle<TavokSig> wrong = handler.TakeOne<TavokSig>();
    ASSERT_EQ(data, wrong.get());
    EXPECT_EQ(TavokSig::KIND_WRONG_SOCKET, wrong->getKind());
    EXPECT_EQ(OSUtil::GetCurrentPid(), wrong->getErr());
    Settle();
    EXPECT_EQ(0u, handler.Count());
    // The cast to uint32_t keeps a negative pid from widening to 64 bits, so at most 8 hex digits
    // and the terminator are written.
    char sender[12];
    std::snprintf(sender, sizeof sender, "%lx", static_cast<unsigned long>(static_cast<uint32_t>(OSUtil::GetCurrentPid())));
    const std::string line = "TavokDspDat, unknown socket, Sid 0xf9000201, source 1, node 2, Sender 0x" + std::string(sender);
    EXPECT_EQ((std::vector<std::string>{line, line}), lines.Lines());
}

TEST_F(DispatcherTest, RegistrationUnderBothIdsAndRefusalOfATakenId)
{
    const uint32_t intSid = MakeSid(0, 6, 0x3001);
    LocalSocket* first = Register(LAN_SOCKET, intSid);
    // The second socket's external id is free, its internal one taken: it is refused as a whole.
    delete Register(MakeSid(1, 1, 0xF801), intSid, false);

    // The order of the cases counts. Unregistering by the internal id returns the first socket and
    // must free its external id too, so LAN_SOCKET, asked last, finds nothing. The middle case
    // shows that the refused socket left no entry under its own external id.
    const struct
    {
        uint32_t sid;
        TavokSocket* socket;
    } cases[] = {{intSid, first}, {MakeSid(1, 1, 0xF801), nullptr}, {LAN_SOCKET, nullptr}};
    for (const auto& c : cases)
    {
        auto* unregistration = new UnregSocketSig();
        unregistration->setSid(c.sid);
        OSUtil::Send(unregistration, dispatcherProcess.pid);
        SignalHandle<UnregSocketSig> back = ReceiveSignal<UnregSocketSig>(WAIT_UNTIL_BOUND_MS);
        ASSERT_TRUE(back);
        EXPECT_EQ(c.socket, back->getSocket());
    }
    delete first;
}

TEST_F(DispatcherTest, SignalsOfTheHandlerArePassedOn)
{
    // The array serves to compare addresses and order; after Send the signals are no longer the
    // test's to use. The count awaited below must match its length.
    SigBase* signals[] = {new AllocCuSig(), new NetworkSig(), new RegCuSig(), new UnregCuSig(), new TavokEventRegSig()};
    for (SigBase* signal : signals)
        OSUtil::Send(signal, dispatcherProcess.pid);
    ASSERT_TRUE(handler.WaitForCount(5));
    std::vector<SignalHandle<>> passed = handler.Take();
    for (size_t index = 0; index < passed.size(); ++index)
        EXPECT_EQ(signals[index], passed[index].get());
}

TEST_F(DispatcherTest, SocketListInTheShell)
{
    Register(LAN_SOCKET, LAN_SOCKET);
    SetTraceForcedReceiver(&RecordForced);
    EXPECT_EQ(0, CallShellFunction("TavokSockets()"));
    // The shell call may return before the list has been written, so the test polls, taking the
    // lock anew each time.
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(forcedLock);
        return !forcedLines.empty();
    }));
    SetTraceForcedReceiver(nullptr);
    std::lock_guard<std::mutex> guard(forcedLock);
    // The socket's Cid was never set; it is printed unsigned, so -1 appears as 4294967295. The
    // whole list is one forced line.
    EXPECT_EQ(std::vector<std::string>{"\n\n----- LIST OF SOCKETS -----\n\n(Src 1, Node 1)\nG1234A:DE001:IN (L), Cid 4294967295, "
                                       "ExtSid 0xF8000101, ExtTx 0, ExtRx 1, IntTx 1, IntRx 1, ExtQ 0, IntQ 0\n\n"},
              forcedLines);
    forcedLines.clear();
}

TEST(DispatcherShellTest, SocketListWithoutDispatcherDoesNothing)
{
    EXPECT_EQ(0, CallShellFunction("TavokSockets()"));
    EXPECT_EQ(0, CallShellFunction("TavokIds()"));
}
} // namespace
