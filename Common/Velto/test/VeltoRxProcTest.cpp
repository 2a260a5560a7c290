#include "VeltoRxProc.h"

#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "VeltoAcknowledgeSig.h"
#include "VeltoDummySig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"

#include "BusTestSupport.h"
#include "FunctionProcess.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A receive process over a bus interface whose ring the test fills, with collectors in place of the
// router and the transmit process.
struct RxHarness
{
    RxHarness() : bus(new RecordingCtrl, 64), router(routerOwner, "RxTestRouter"), tx(txOwner, "RxTestTx")
    {
        rxProcess = std::make_unique<BusProcess>(rx, "VeltoRxProcess", false);
        rx.Init(&bus, router.pid, tx.pid);
        bus.Init(rxProcess->pid, tx.pid, router.pid);
        OSUtil::SetFastSem(0, rxProcess->pid);
        OSUtil::Send(new VeltoDummySig, rxProcess->pid);
        OSUtil::StartProcess(rxProcess->pid);
    }
    ~RxHarness() { rxProcess.reset(); }

    void Receive(const VeltoMessage& message) { bus.StoreReceived(message); }
    void Change(uint32_t kind, uint32_t node)
    {
        bus.WakeReceiver();
        OSUtil::Send(new VeltoRouterChangeSig(kind, node, 0), rxProcess->pid);
    }
    // Lets the process handle what it was given.
    void Settle() { OSUtil::Delay(20); }

    VeltoIf bus;
    VeltoRxProc rx;
    CollectorProcess routerOwner;
    CollectorProcess txOwner;
    BusProcess router;
    BusProcess tx;
    std::unique_ptr<BusProcess> rxProcess;
};

VeltoMessage Piece(uint32_t channel, uint32_t node, uint32_t destination, uint32_t type,
                   std::initializer_list<uint8_t> bytes)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, true, node, destination);
    VeltoMsgSetHeader(message, type, destination);
    int i = 1;
    for (uint8_t byte : bytes)
        message.data[i++] = byte;
    return message;
}

VeltoMessage Nmt(uint32_t code)
{
    VeltoMessage message;
    VeltoMsgBuild(message, 0, false, code, 128);
    return message;
}
} // namespace

TEST(VeltoRxProc, EveryFirstMessageMakesTheTransferOfItsChannelAndCode)
{
    VeltoMessage alive;
    VeltoMsgBuild(alive, 0, true, 16, 128);
    struct Case
    {
        VeltoMessage first;
        const char* className;
    } cases[] = {
        {alive, "AliveMessageSig"},
        {Nmt(0), "NMTReservedSig"},
        {Nmt(1), "NodeNumberReqSig"},
        {Nmt(2), "NodeNumberAssignSig"},
        {Nmt(3), "NodeNumberWarningSig"},
        {Nmt(4), "ListFullWarningSig"},
        {Nmt(5), "IdentityStringQuerySig"},
        {Nmt(6), "IdentityStringAnswerSig"},
        {Nmt(7), "RelationBuildingQuerySig"},
        {Nmt(8), "RelationBuildingAnswerSig"},
        {Nmt(9), "NumberSharingQuerySig"},
        {Nmt(10), "NumberSharingAnswerSig"},
        {Nmt(11), "NMTIgnoreSig"},
        {Nmt(13), "NMTIgnoreSig"},
        {Nmt(14), "BibopMessageSig"},
        {Nmt(15), "NodeControlSig"},
        {Nmt(20), "NMTIgnoreSig"},
        {Piece(7, 3, 128, VELTO_B_START_ALL, {0, 9}), "IdentityMessageSig"},
        {Piece(9, 3, 5, VELTO_S_TO_ONE, {}), "VeltoRouterDataSig"},
    };
    for (const Case& c : cases)
    {
        SignalHandle<VeltoSig> created(VeltoRxProc::CreateVeltoSig(c.first));
        ASSERT_NE(nullptr, created);
        EXPECT_STREQ(c.className, created->getType().getName()) << c.className;
    }
    SignalHandle<VeltoSig> aliveSig(VeltoRxProc::CreateVeltoSig(alive));
    EXPECT_EQ(16u, aliveSig->GetNode());
}

TEST(VeltoRxProc, ASingleMessageToALocalNodeIsCompleteAndAnsweredThroughTheTransmitProcess)
{
    RxHarness harness;
    // Node 5 is not local yet: not accepted, no answer.
    harness.Receive(Piece(9, 3, 5, VELTO_S_TO_ONE, {'a', 'b'}));
    harness.Settle();
    EXPECT_EQ(0u, harness.routerOwner.Count());
    EXPECT_EQ(0u, harness.txOwner.Count());

    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 5);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return harness.bus.IsForLocalNode(Piece(9, 3, 5, VELTO_S_TO_ONE, {}).descriptor, VELTO_S_TO_ONE << 4 | 5);
        },
        "node 5 local"));
    harness.Receive(Piece(9, 3, 5, VELTO_S_TO_ONE, {'a', 'b'}));
    ASSERT_TRUE(harness.routerOwner.WaitForCount(1));
    ASSERT_TRUE(harness.txOwner.WaitForCount(1));
    auto* data = harness.routerOwner.At<VeltoRouterDataSig>(0);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ('a', data->GetBuffer()[0]);
    auto* answer = harness.txOwner.At<VeltoAcknowledgeSig>(0);
    ASSERT_NE(nullptr, answer);
    EXPECT_FALSE(answer->IsInbound());
    EXPECT_EQ(VELTO_S_ACK, VeltoMsgType(answer->GetMessage()));
    EXPECT_EQ(3u, VeltoMsgDestination(answer->GetMessage()));
}

TEST(VeltoRxProc, AnswersGoFirstAndMessagesToAllPassWhateverTheFlags)
{
    RxHarness harness;
    // An S_ACK for node 8, which is not local, still reaches the transmit process.
    harness.Receive(Piece(9, 3, 8, VELTO_S_ACK, {}));
    VeltoMessage toAll;
    VeltoMsgBuild(toAll, 9, false, 3, 128);
    harness.Receive(toAll);
    harness.Receive(Nmt(1));
    ASSERT_TRUE(harness.routerOwner.WaitForCount(2));
    ASSERT_TRUE(harness.txOwner.WaitForCount(1));
    EXPECT_TRUE(harness.txOwner.At<VeltoAcknowledgeSig>(0)->IsInbound());
    EXPECT_NE(nullptr, harness.routerOwner.At<NodeNumberReqSig>(1));
}

TEST(VeltoRxProc, ABlockIsReassembledAndARepeatedStartReplacesTheOldOne)
{
    RxHarness harness;
    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 5);
    harness.Settle();
    // A segment of a key never opened is skipped.
    harness.Receive(Piece(9, 3, 5, VELTO_B_SEG_ONE, {1}));
    // 12 bytes: start (5), then the repeated start replaces the half-received block.
    harness.Receive(Piece(9, 3, 5, VELTO_B_START_ONE, {0, 12, 'x', 'x', 'x', 'x', 'x'}));
    harness.Receive(Piece(9, 3, 5, VELTO_B_START_ONE, {0, 12, 'a', 'b', 'c', 'd', 'e'}));
    harness.Receive(Piece(9, 3, 5, VELTO_B_END_ONE, {'f', 'g', 'h', 'i', 'j', 'k', 'l'}));
    // A segment after the end finds no transfer and is skipped; the next message is handled.
    harness.Receive(Piece(9, 3, 5, VELTO_B_SEG_ONE, {1}));
    harness.Receive(Piece(9, 3, 5, VELTO_S_TO_ONE, {'z'}));
    ASSERT_TRUE(harness.routerOwner.WaitForCount(2));
    auto* block = harness.routerOwner.At<VeltoRouterDataSig>(0);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(12u, block->GetLength());
    EXPECT_EQ(0u, block->GetError());
    EXPECT_EQ("abcdefghijkl", std::string(reinterpret_cast<char*>(block->GetBuffer()), 12));
    // Two accepts, the block's acknowledge and the single message's.
    ASSERT_TRUE(harness.txOwner.WaitForCount(4));
    EXPECT_EQ(VELTO_B_ACCEPT, VeltoMsgType(harness.txOwner.At<VeltoAcknowledgeSig>(0)->GetMessage()));
    EXPECT_EQ(VELTO_B_ACK, VeltoMsgType(harness.txOwner.At<VeltoAcknowledgeSig>(2)->GetMessage()));
}

TEST(VeltoRxProc, MessagesHandedOverOnTheControllersThreadAreHandledAsTheProcessWouldHandleThem)
{
    RxHarness harness;
    harness.bus.SetReceiver(&harness.rx);
    harness.bus.SetBusState(VeltoIf::STATE_ONLINE);
    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 5);
    harness.Settle();
    // The controller's receiving thread (a process) finds the rings empty and the process idle: the
    // receive handler runs there, acting as the receive process.
    FunctionProcess controllerThread("RxTestController", [&] {
        for (const VeltoMessage& message : {Piece(9, 3, 5, VELTO_B_START_ONE, {0, 12, 'a', 'b', 'c', 'd', 'e'}),
                                            Piece(9, 3, 5, VELTO_B_END_ONE, {'f', 'g', 'h', 'i', 'j', 'k', 'l'}),
                                            Piece(9, 3, 5, VELTO_S_TO_ONE, {'z'})})
            EXPECT_TRUE(harness.bus.StoreReceived(message));
    });
    ASSERT_TRUE(WaitUntil([&] { return controllerThread.Finished(); }));
    ASSERT_TRUE(harness.routerOwner.WaitForCount(2));
    auto* block = harness.routerOwner.At<VeltoRouterDataSig>(0);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ("abcdefghijkl", std::string(reinterpret_cast<char*>(block->GetBuffer()), block->GetLength()));
    auto* single = harness.routerOwner.At<VeltoRouterDataSig>(1);
    ASSERT_NE(nullptr, single);
    EXPECT_EQ('z', single->GetBuffer()[0]);
    // The accept, the block's acknowledge and the single message's, from the receive process.
    ASSERT_TRUE(harness.txOwner.WaitForCount(3));
    EXPECT_EQ(VELTO_B_ACCEPT, VeltoMsgType(harness.txOwner.At<VeltoAcknowledgeSig>(0)->GetMessage()));
    EXPECT_EQ(VELTO_B_ACK, VeltoMsgType(harness.txOwner.At<VeltoAcknowledgeSig>(1)->GetMessage()));
    EXPECT_EQ(harness.rxProcess->pid, harness.txOwner.At<VeltoAcknowledgeSig>(2)->getSender());
}

// The router has announced that node 5 becomes ours, and its notice is still on its way when a message
// for node 5 comes in: handed over on the controller's thread or stored in the ring, the message waits
// for the notice and is taken as for our node.
TEST(VeltoRxProc, AMessageThatComesWhileANoticeIsOnItsWayWaitsForIt)
{
    for (const bool handedOver : {true, false})
    {
        SCOPED_TRACE(handedOver ? "handed over on the controller's thread" : "stored in the ring");
        RxHarness harness;
        if (handedOver)
            harness.bus.SetReceiver(&harness.rx);
        harness.bus.SetBusState(VeltoIf::STATE_ONLINE);
        harness.bus.WakeReceiver();
        FunctionProcess controllerThread("RxTestController", [&] {
            EXPECT_TRUE(harness.bus.StoreReceived(Piece(9, 3, 5, VELTO_S_TO_ONE, {'z'})));
        });
        ASSERT_TRUE(WaitUntil([&] { return controllerThread.Finished(); }));
        harness.Settle();
        EXPECT_EQ(0u, harness.routerOwner.Count());
        OSUtil::Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NODE_ADDED, 5, 0), harness.rxProcess->pid);
        ASSERT_TRUE(harness.routerOwner.WaitForCount(1));
        auto* single = harness.routerOwner.At<VeltoRouterDataSig>(0);
        ASSERT_NE(nullptr, single);
        EXPECT_EQ('z', single->GetBuffer()[0]);
    }
}

TEST(VeltoRxProc, ABlockWithTooMuchDataStillReachesTheRouterWithItsError)
{
    RxHarness harness;
    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 5);
    harness.Settle();
    harness.Receive(Piece(9, 3, 5, VELTO_B_START_ONE, {0, 8, 'a', 'b', 'c', 'd', 'e'}));
    harness.Receive(Piece(9, 3, 5, VELTO_B_SEG_ONE, {'f', 'g', 'h', 'i', 'j', 'k', 'l'}));
    ASSERT_TRUE(harness.routerOwner.WaitForCount(1));
    EXPECT_EQ(VELTO_ERR_TOO_MUCH_DATA, harness.routerOwner.At<VeltoSig>(0)->GetError());
}

TEST(VeltoRxProc, RouterChangesDiscardHalfReceivedBlocks)
{
    RxHarness harness;
    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 4);
    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 5);
    harness.Settle();
    const VeltoMessage startTo4 = Piece(9, 3, 4, VELTO_B_START_ONE, {0, 12, 'a', 'b', 'c', 'd', 'e'});
    const VeltoMessage endTo4 = Piece(9, 3, 4, VELTO_B_END_ONE, {'f', 'g', 'h', 'i', 'j', 'k', 'l'});
    const VeltoMessage startFrom6 = Piece(9, 6, 5, VELTO_B_START_ONE, {0, 12, 'a', 'b', 'c', 'd', 'e'});
    const VeltoMessage endFrom6 = Piece(9, 6, 5, VELTO_B_END_ONE, {'f', 'g', 'h', 'i', 'j', 'k', 'l'});
    harness.Receive(startTo4);
    harness.Receive(startFrom6);
    harness.Settle();
    harness.Change(VeltoRouterChangeSig::NODE_REMOVED, 4);  // our node 4 goes
    harness.Change(VeltoRouterChangeSig::NODE_LOST, 6);     // the remote node 6 goes
    harness.Settle();
    harness.Receive(endTo4);
    harness.Receive(endFrom6);
    harness.Settle();
    EXPECT_EQ(0u, harness.routerOwner.Count());
    // BUS_LOST discards everything.
    harness.Receive(Piece(9, 3, 5, VELTO_B_START_ONE, {0, 12, 'a', 'b', 'c', 'd', 'e'}));
    harness.Settle();
    harness.Change(VeltoRouterChangeSig::BUS_LOST, 128);
    harness.Settle();
    harness.Receive(Piece(9, 3, 5, VELTO_B_END_ONE, {'f', 'g', 'h', 'i', 'j', 'k', 'l'}));
    harness.Settle();
    EXPECT_EQ(0u, harness.routerOwner.Count());
}

TEST(VeltoRxProc, MessagesOnUnusedChannelsAreDropped)
{
    RxHarness harness;
    harness.Change(VeltoRouterChangeSig::NODE_ADDED, 5);
    harness.Settle();
    VeltoMessage toAll;
    VeltoMsgBuild(toAll, 12, false, 3, 128);
    harness.Receive(toAll);
    harness.Receive(Piece(13, 3, 5, VELTO_B_START_ONE, {0, 12, 'a', 'b', 'c', 'd', 'e'}));
    harness.Receive(Piece(9, 3, 5, VELTO_S_TO_ONE, {'z'}));
    ASSERT_TRUE(harness.routerOwner.WaitForCount(1));
    harness.Settle();
    EXPECT_EQ(1u, harness.routerOwner.Count());
    EXPECT_EQ(9u, harness.routerOwner.At<VeltoSig>(0)->GetChannel());
}
