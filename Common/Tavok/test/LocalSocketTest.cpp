#include "AsyncTraceLines.h"
#include "CloseCuSig.h"
#include "ControllerRecord.h"
#include "LocalSocket.h"
#include "OSUtilProcessInfo.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t EXT_SID = 0x1F400101u;  // socket 0x1F40, node 1, LAN

struct LocalSocketTest : testing::Test
{
    LocalSocketTest() : self(OSUtil::GetCurrentPid()) {}

    void PrepareSocket(LocalSocket& socket, const char* name = "G1234A:DE001:IN")
    {
        socket.setName(name);
        socket.setCid(7);
        socket.setPids(self, self);
        socket.setSids(EXT_SID, EXT_SID);
        socket.attachController(&controller);
    }

    int32_t self;
    ControllerRecord controller{7, 1, 1};
};

TEST(SocketNameTest, KindFromTheName)
{
    const struct
    {
        const char* name;
        int32_t kind;
        bool control;
    } cases[] = {
        {"G1234A:DE001:TAVOK_CF", 0, true}, {"G1234A:DE001:IN", 1, false}, {"G1234A:DE001:EV", 2, false},
        {"G1234A:DE001:LI", 3, false},      {"G1234A:DE001:MO", 4, false}, {"G1234A:DE001:DI", 5, false},
        {"G1234A:DE001:TR", 6, false},      {"G1234A:DE001:XY", 0, false}, {"IN", 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LocalSocket socket(1, 1, true);
        socket.setName(c.name);
        EXPECT_EQ(c.kind, socket.getCuKind());
        EXPECT_EQ(c.control, socket.isControlSocket());
    }
}

TEST_F(LocalSocketTest, NoInBuffersRefusesControllerData)
{
    AsyncTraceLines lines({"TavokSocket"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    LocalSocket socket(2, 0, true);
    PrepareSocket(socket);
    socket.handleUnit(MakeUnit("X", EXTERNAL_SENDER));
    EXPECT_TRUE(ReceivedUnits().empty());
    EXPECT_EQ(std::vector<std::string>{"WARNING: Tavok, local socket, no external receive trigger, Cid 7, Sid 0x1f400101, "
                                       "Name G1234A:DE001:IN"},
              lines.Lines());
    EXPECT_EQ("G1234A:DE001:IN (L), Cid 7, ExtSid 0x1F400101, ExtTx 0, ExtRx 0, IntTx 0, IntRx 2, ExtQ -1, IntQ 0",
              socket.describe());
}

TEST_F(LocalSocketTest, AnswersWaitForTriggersAndCreditIsBounded)
{
    AsyncTraceLines lines({"TavokSocket"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    LocalSocket socket(2, 1, true);
    PrepareSocket(socket);
    socket.handleUnit(MakeUnit("A1", self));
    socket.handleUnit(MakeUnit("A2", self));
    socket.handleUnit(MakeUnit("A3", self));
    EXPECT_EQ(std::vector<std::string>{"WARNING: Tavok, local socket, no internal receive trigger, Cid 7, Sid 0x1f400101, "
                                       "Name G1234A:DE001:IN"},
              lines.Lines());
    EXPECT_TRUE(ReceivedUnits().empty());
    EXPECT_EQ(2, socket.internalQueueLength());

    socket.handleTriggers(1, EXT_SID);
    std::vector<SignalHandle<TavokSig>> sent = ReceivedUnits();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("A1", sent[0]->dataAsString());
    EXPECT_EQ(7, sent[0]->getCid());
    EXPECT_EQ(1, socket.internalQueueLength());
    EXPECT_EQ(0, socket.getExtTx());

    // The transport returns it done: it goes back to the command unit and restores one credit.
    sent[0]->setKind(TavokSig::KIND_DONE);
    sent[0]->setSender(EXTERNAL_SENDER);
    controller.heartbeatDue() = 1;
    socket.handleUnit(sent[0].release());
    EXPECT_EQ(0, controller.heartbeatDue());
    EXPECT_EQ(1, socket.getIntRx());
    std::vector<SignalHandle<TavokSig>> back = ReceivedUnits();
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(TavokSig::KIND_DONE, back[0]->getKind());
}

TEST_F(LocalSocketTest, TriggersReleaseOnlyAsManyAsGranted)
{
    LocalSocket socket(5, 1, true);
    PrepareSocket(socket);
    for (const char* text : {"1", "2", "3", "4", "5"})
        socket.handleUnit(MakeUnit(text, self));
    controller.ticks() = 9;
    socket.handleTriggers(3, EXT_SID);
    EXPECT_EQ(0, controller.ticks());
    std::vector<SignalHandle<TavokSig>> sent = ReceivedUnits();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("3", sent[2]->dataAsString());
    EXPECT_EQ(2, socket.internalQueueLength());
    EXPECT_EQ(0, socket.getExtTx());
    // A keep-alive entry of 0 triggers changes no counter but counts as traffic.
    controller.ticks() = 9;
    socket.handleTriggers(0, EXT_SID);
    EXPECT_EQ(0, controller.ticks());
    EXPECT_TRUE(ReceivedUnits().empty());
}

TEST_F(LocalSocketTest, ControllerRequestReachesTheUnitAndItsDoneGrantsATrigger)
{
    LocalSocket socket(1, 1, true);
    PrepareSocket(socket);
    controller.ticks() = 5;
    socket.handleUnit(MakeUnit("*IDN?", EXTERNAL_SENDER));
    EXPECT_EQ(0, controller.ticks());
    std::vector<SignalHandle<TavokSig>> delivered = ReceivedUnits();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("*IDN?", delivered[0]->dataAsString());
    EXPECT_EQ(0, socket.getExtRx());
    EXPECT_EQ(0, socket.getIntTx());

    delivered[0]->setKind(TavokSig::KIND_DONE);
    delivered[0]->setSender(self);
    socket.handleUnit(delivered[0].release());
    std::vector<SignalHandle<TavokSig>> grant = ReceivedUnits();
    ASSERT_EQ(1u, grant.size());
    EXPECT_EQ(TavokSig::SOCKET_FLOW, grant[0]->getSocket());
    EXPECT_EQ(1, grant[0]->getSource());
    EXPECT_EQ(1, grant[0]->getNode());
    EXPECT_EQ(std::string("\x1F\x40\x01", 3), grant[0]->dataAsString());
    EXPECT_EQ(1, socket.getExtRx());
    EXPECT_EQ(1, socket.getIntTx());
}

TEST_F(LocalSocketTest, ScramblingKeepsTracedDataPlain)
{
    AsyncTraceLines lines({"TavokDataLocal_IN"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    LocalSocket socket(1, 1, true);
    PrepareSocket(socket);
    socket.setScrambling(true);

    TavokSig* request = MakeUnit("ABC", EXTERNAL_SENDER);
    request->scrambleData();
    socket.handleUnit(request);
    std::vector<SignalHandle<TavokSig>> delivered = ReceivedUnits();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("ABC", delivered[0]->dataAsString());

    socket.handleUnit(MakeUnit("RA 00000", self));
    socket.handleTriggers(1, EXT_SID);
    std::vector<SignalHandle<TavokSig>> answer = ReceivedUnits();
    ASSERT_EQ(1u, answer.size());
    answer[0]->scrambleData();
    EXPECT_EQ("RA 00000", answer[0]->dataAsString());
    EXPECT_EQ((std::vector<std::string>{"[7] G1234A:DE001:IN >> ABC", "[7] G1234A:DE001:IN << RA 00000"}), lines.Lines());
}

TEST_F(LocalSocketTest, ControlSocketsNeverScramble)
{
    LocalSocket socket(255, 1, true);
    PrepareSocket(socket, "G1234A:DE001:TAVOK_CF");
    socket.setScrambling(true);
    socket.handleUnit(MakeUnit("ABC", EXTERNAL_SENDER));
    std::vector<SignalHandle<TavokSig>> delivered = ReceivedUnits();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("ABC", delivered[0]->dataAsString());
}

TEST_F(LocalSocketTest, ClearDiscardsQueuedUnitsWithATraceLine)
{
    AsyncTraceLines lines({"TavokSckClr"}, TraceScope::ASYNC | TraceScope::LEVEL2);
    LocalSocket socket(2, 1, true);
    PrepareSocket(socket);
    socket.clear();
    EXPECT_TRUE(lines.Lines().empty());
    socket.handleUnit(MakeUnit("A1", self));
    socket.clear();
    EXPECT_EQ(0, socket.internalQueueLength());
    EXPECT_EQ(1, socket.getIntRx());
    EXPECT_EQ(std::vector<std::string>{"TavokSckClr, discarded internal data, Sid 0x1f400101, name G1234A:DE001:IN"},
              lines.Lines());
}

TEST_F(LocalSocketTest, CloseTellsTheUnitsOwner)
{
    LocalSocket socket(1, 1, true);
    PrepareSocket(socket);
    socket.close(true);
    SignalHandle<CloseCuSig> closing = ReceiveSignal<CloseCuSig>(OSUtil::RECEIVE_NO_WAIT);
    ASSERT_NE(nullptr, closing);
    EXPECT_EQ(EXT_SID, closing->getSid());
    EXPECT_EQ(7, closing->getCid());
}

TEST_F(LocalSocketTest, UnknownKindAndTransmitErrorsAreDropped)
{
    AsyncTraceLines lines({"TavokSocket"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    LocalSocket socket(1, 1, true);
    PrepareSocket(socket);
    socket.handleUnit(MakeUnit("X", self, 9));
    TavokSig* failed = MakeUnit("X", EXTERNAL_SENDER, TavokSig::KIND_TRANSMIT_ERROR);
    failed->setErr(104);
    socket.handleUnit(failed);
    EXPECT_EQ((std::vector<std::string>{"WARNING: Tavok, local socket, invalid status, status 9",
                                        "WARNING: Tavok, local socket, external transmit error, Cid 7, Sid 0x1f400101, "
                                        "Err 104, name G1234A:DE001:IN"}),
              lines.Lines());
    EXPECT_EQ(1, socket.getIntRx());
    EXPECT_TRUE(ReceivedUnits().empty());
}
} // namespace
