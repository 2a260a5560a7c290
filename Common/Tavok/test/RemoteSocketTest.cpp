/*
 * Checks the remote socket, which joins a controller on the external side to a module on the bus
 * and swaps the ids of the units that pass. The test's process plays both partners, so whatever
 * the socket sends lands in its own queue. ReceivedUnits takes units out of that queue without
 * waiting, which also means that a test must empty it before a step whose output it wants to
 * count.
 */
#include "AsyncTraceLines.h"
#include "ControllerRecord.h"
#include "OSUtilProcessInfo.h"
#include "RemoteSocket.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Read from the low end: source 1, node 1, socket 0xF805. INT_SID is source 0, node 5, socket
// 0x1802, and these parts return in the bytes expected below.
constexpr uint32_t EXT_SID = 0xF8050101u;  // controller on LAN slot 1
constexpr uint32_t INT_SID = 0x18020500u;  // bus node 5

struct RemoteSocketTest : testing::Test
{
    void PrepareSocket(RemoteSocket& socket)
    {
        const int32_t self = OSUtil::GetCurrentPid();
        socket.setName("G7777A:DE002:IN");
        socket.setCid(0x1234);
        socket.setPids(self, self);
        socket.setSids(EXT_SID, INT_SID);
        socket.attachController(&controller);
    }

    // The socket works on this record through a pointer, so the record is a fixture member and
    // outlives the sockets, which are locals of the tests.
    ControllerRecord controller{0x1234, 1, 1};
};

TEST_F(RemoteSocketTest, CloseSendsForwardFormUnlessQuiet)
{
    RemoteSocket socket(1, 1);
    PrepareSocket(socket);
    socket.close(true);
    EXPECT_TRUE(ReceivedUnits().empty());
    socket.close(false);
    std::vector<SignalHandle<TavokSig>> sent = ReceivedUnits();
    ASSERT_EQ(1u, sent.size());
    // After the first byte come the internal socket number 0x1802 and the cid 0x1234, high bytes
    // first. The length is given explicitly, as binary data may hold zero bytes.
    EXPECT_EQ(std::string("\x0A\x18\x02\x12\x34", 5), sent[0]->dataAsString());
    EXPECT_EQ(TavokSig::SOCKET_CONTROL_FORWARD, sent[0]->getSocket());
    EXPECT_EQ(0x05, sent[0]->getNode());
}

TEST_F(RemoteSocketTest, StartGrantsTwoInternalTriggersOnlyWithOutBuffers)
{
    RemoteSocket silent(0, 1);
    PrepareSocket(silent);
    silent.start();
    EXPECT_TRUE(ReceivedUnits().empty());

    RemoteSocket socket(3, 1);
    PrepareSocket(socket);
    socket.start();
    std::vector<SignalHandle<TavokSig>> sent = ReceivedUnits();
    ASSERT_EQ(1u, sent.size());
    // The internal socket number and then the count of triggers granted. It is 2 although the
    // socket was made with 3, and getIntRx keeps the same 2.
    EXPECT_EQ(std::string("\x18\x02\x02", 3), sent[0]->dataAsString());
    EXPECT_EQ(TavokSig::SOCKET_FLOW, sent[0]->getSocket());
    EXPECT_EQ(2, socket.getIntRx());
}

TEST_F(RemoteSocketTest, UnitsChangeTheirIdsBetweenTheSides)
{
    RemoteSocket socket(1, 1);
    PrepareSocket(socket);
    socket.start();
    // Throws away the grant that start sent, so that the next call returns only the forwarded
    // unit.
    ReceivedUnits();

    TavokSig* request = MakeUnit("*RST", EXTERNAL_SENDER);
    request->setSid(EXT_SID);
    // Set to a value other than 0 so that the reset by the controller's unit can be seen.
    controller.ticks() = 4;
    socket.handleUnit(request);
    EXPECT_EQ(0, controller.ticks());
    std::vector<SignalHandle<TavokSig>> forwarded = ReceivedUnits();
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(INT_SID, forwarded[0]->getSid());

    TavokSig* answer = MakeUnit("RA 00000", EXTERNAL_SENDER);
    answer->setSid(INT_SID);
    socket.handleUnit(answer);
    // The trigger lets one unit go to the controller. The answer uses it up, so ExtTx is 0 in the
    // description; IntRx is 1 because the answer also used one of the two grants from start.
    socket.handleTriggers(1, EXT_SID);
    std::vector<SignalHandle<TavokSig>> back = ReceivedUnits();
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(EXT_SID, back[0]->getSid());
    EXPECT_EQ("G7777A:DE002:IN (R), Cid 4660, ExtSid 0xF8050101, IntSid 0x18020500, ExtTx 0, ExtRx 0, IntTx 0, "
              "IntRx 1, ExtQ 0, IntQ 0",
              socket.describe());
}

TEST_F(RemoteSocketTest, TriggersForASideWithoutQueueAreWarned)
{
    AsyncTraceLines lines({"TavokSocket"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    RemoteSocket socket(0, 0);
    PrepareSocket(socket);
    // The id tells which side the triggers are for; with both counts 0 neither side has a queue to
    // take them.
    socket.handleTriggers(1, EXT_SID);
    socket.handleTriggers(2, INT_SID);
    EXPECT_EQ((std::vector<std::string>{
                  "WARNING: Tavok, remote socket, invalid external trigger(s), Sid 0xf8050101, Trigger(s) 1, name G7777A:DE002:IN",
                  "WARNING: Tavok, remote socket, invalid internal trigger(s), Sid 0x18020500, Trigger(s) 2, name G7777A:DE002:IN",
              }),
              lines.Lines());
}
} // namespace
