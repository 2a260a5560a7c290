#include "VeltoTxProc.h"

#include "VeltoAcknowledgeSig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"

#include "BusTestSupport.h"
#include "FunctionProcess.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
struct TxHarness
{
    explicit TxHarness(bool start = true) : controller(new RecordingCtrl), bus(controller, 4)
    {
        bus.SetBusState(VeltoIf::STATE_ONLINE);
        tx.SetBusInterface(&bus);
        process = std::make_unique<BusProcess>(tx, "VeltoTxProcess", start);
    }
    ~TxHarness() { process.reset(); }

    void Transfer(uint32_t channel, uint32_t node, uint32_t destination, uint16_t length)
    {
        std::vector<uint8_t> payload(length);
        for (uint16_t i = 0; i < length; ++i)
            payload[i] = static_cast<uint8_t>(i);
        OSUtil::Send(new VeltoRouterDataSig(channel, node, destination, payload.data(), length), process->pid);
    }
    // An answer that arrived from the bus: from node `from` to our node `to`.
    void Answer(uint32_t channel, uint32_t from, uint32_t to, uint32_t type, uint32_t byte1 = 0)
    {
        OSUtil::Send(new VeltoAcknowledgeSig(AnswerMessage(channel, from, to, type, byte1), true), process->pid);
    }
    void Change(uint32_t kind, uint32_t node)
    {
        OSUtil::Send(new VeltoRouterChangeSig(kind, node, 0), process->pid);
    }
    // Waits until count messages went out, then a little longer to see that no more follow.
    std::vector<VeltoMessage> SentAfter(size_t count)
    {
        WaitUntil([&] { return controller->SentCount() >= count; });
        return Settled();
    }
    // What went out once the process has had time to send what it can.
    std::vector<VeltoMessage> Settled()
    {
        OSUtil::Delay(20);
        return controller->Sent();
    }

    RecordingCtrl* controller;
    VeltoIf bus;
    VeltoTxProc tx;
    std::unique_ptr<BusProcess> process;
};

std::vector<uint32_t> Destinations(const std::vector<VeltoMessage>& messages)
{
    std::vector<uint32_t> destinations;
    for (const VeltoMessage& message : messages)
        destinations.push_back(VeltoMsgDestination(message));
    return destinations;
}
} // namespace

TEST(VeltoTxProc, TransfersOfOneKeyRunOneAfterTheOtherAndOtherKeysInterleave)
{
    TxHarness harness;
    harness.Transfer(9, 3, 5, 4);
    harness.Transfer(9, 3, 5, 4);
    harness.Transfer(9, 3, 6, 4);
    // The first of 3->5 and the one of 3->6 wait for their S_ACK; the second of 3->5 waits behind.
    EXPECT_EQ((std::vector<uint32_t>{5, 6}), Destinations(harness.SentAfter(2)));
    // An answer for a key with no transfer changes nothing.
    harness.Answer(9, 7, 3, VELTO_S_ACK);
    EXPECT_EQ(2u, harness.Settled().size());
    harness.Answer(9, 5, 3, VELTO_S_ACK);
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 5}), Destinations(harness.SentAfter(3)));
}

TEST(VeltoTxProc, TheLowestKeyThatCanSendKeepsSendingAndAllNodesComeLast)
{
    TxHarness harness(false);
    // Queued before the process runs: a block to all on channel 9 (21 bytes: 4 messages), then a block to
    // all and a block to node 4 on channel 2. One signal is taken after each message sent.
    harness.Transfer(9, 3, 128, 21);
    harness.Transfer(2, 3, 128, 21);
    harness.Transfer(2, 3, 4, 20);
    OSUtil::StartProcess(harness.process->pid);
    const std::vector<VeltoMessage> sent = harness.SentAfter(9);
    ASSERT_EQ(9u, sent.size());
    // Channel 9 sent its first message before the others were taken; channel 2 comes first from then on,
    // and within it node 4 ahead of all nodes, until the block to node 4 waits for its accept.
    std::vector<uint32_t> channels;
    for (const VeltoMessage& message : sent)
        channels.push_back(VeltoMsgChannel(message));
    EXPECT_EQ((std::vector<uint32_t>{9, 2, 2, 2, 2, 2, 9, 9, 9}), channels);
    EXPECT_EQ((std::vector<uint32_t>{VELTO_B_START_ALL, VELTO_B_START_ALL, VELTO_B_START_ONE, VELTO_B_SEG_ALL,
                                     VELTO_B_SEG_ALL, VELTO_B_END_ALL, VELTO_B_SEG_ALL, VELTO_B_SEG_ALL,
                                     VELTO_B_END_ALL}),
              harness.controller->SentTypes());
}

TEST(VeltoTxProc, ABlockToOneWaitsForItsAnswersAndAnErrorEndsIt)
{
    TxHarness harness;
    harness.Transfer(9, 3, 5, 20);
    harness.Transfer(9, 3, 5, 4);
    harness.SentAfter(1);
    EXPECT_EQ((std::vector<uint32_t>{VELTO_B_START_ONE}), harness.controller->SentTypes());
    harness.Answer(9, 5, 3, VELTO_B_ACCEPT);
    harness.SentAfter(4);
    EXPECT_EQ((std::vector<uint32_t>{VELTO_B_START_ONE, VELTO_B_SEG_ONE, VELTO_B_SEG_ONE, VELTO_B_END_ONE}),
              harness.controller->SentTypes());
    // The receiver's error ends the block; the next transfer of the key starts.
    harness.Answer(9, 5, 3, VELTO_B_ERROR, VELTO_ERR_TOO_MUCH_DATA);
    harness.SentAfter(5);
    EXPECT_EQ(VELTO_S_TO_ONE, harness.controller->SentTypes().back());
}

TEST(VeltoTxProc, RouterChangesDiscardTheTransfersTheyConcern)
{
    TxHarness harness;
    harness.Transfer(9, 3, 5, 4);  // waits for S_ACK
    harness.Transfer(9, 3, 5, 4);  // queued behind
    harness.Transfer(8, 3, 5, 4);
    harness.Transfer(9, 3, 6, 4);
    harness.Transfer(9, 4, 6, 4);
    EXPECT_EQ(4u, harness.SentAfter(4).size());
    harness.Change(VeltoRouterChangeSig::NODE_LOST, 5);
    // Every transfer to node 5 is gone: their answers find nothing, and nothing more goes to 5.
    harness.Answer(9, 5, 3, VELTO_S_ACK);
    harness.Answer(8, 5, 3, VELTO_S_ACK);
    EXPECT_EQ(4u, harness.Settled().size());
    // Transfers to other nodes go on.
    harness.Transfer(9, 3, 6, 4);
    harness.Answer(9, 6, 3, VELTO_S_ACK);
    EXPECT_EQ((std::vector<uint32_t>{5, 5, 6, 6, 6}), Destinations(harness.SentAfter(5)));
    // NODE_REMOVED takes the transfers of a sending node, BUS_LOST all.
    harness.Change(VeltoRouterChangeSig::NODE_REMOVED, 4);
    harness.Answer(9, 6, 4, VELTO_S_ACK);
    harness.Change(VeltoRouterChangeSig::BUS_LOST, 128);
    harness.Answer(9, 6, 3, VELTO_S_ACK);
    harness.Transfer(9, 3, 6, 4);
    EXPECT_EQ(6u, harness.SentAfter(6).size());
}

TEST(VeltoTxProc, AFailedSendEndsTheTransferAndTheNextStarts)
{
    TxHarness harness;
    harness.controller->accept = false;
    harness.Transfer(9, 3, 5, 20);
    harness.Transfer(9, 3, 5, 4);
    harness.SentAfter(2);
    EXPECT_EQ((std::vector<uint32_t>{VELTO_B_START_ONE, VELTO_S_TO_ONE}), harness.controller->SentTypes());
}

TEST(VeltoTxProc, ATransferWithoutSourceOrChannelIsReportedAndDeleted)
{
    PanicRecorder panics;
    TxHarness harness;
    harness.Transfer(9, VELTO_NO_NODE, 5, 4);
    harness.Transfer(12, 3, 5, 4);
    harness.Transfer(9, 3, 128, 4);
    EXPECT_EQ(1u, harness.SentAfter(1).size());
    EXPECT_EQ((std::vector<std::string>{"TxProc: outbound xfer has invalid source", "VeltoSig-Handler: no matching channel"}),
              panics.Texts());
}

TEST(VeltoTxProc, DeliveredTransfersKeepTheirOrderAndLeaveOnTheCallersThreadOnceNothingWaits)
{
    TxHarness harness(false);
    harness.bus.Init(-1, harness.process->pid, -1);
    const auto transfer = [](uint32_t destination, uint8_t mark) {
        const uint8_t payload[4] = {mark, mark, mark, mark};
        return new VeltoRouterDataSig(9, 3, destination, payload, 4);
    };
    // The deliverer, in place of the router: two transfers before the process runs, which wait in its
    // queue in their order, and one once the test lets it.
    std::atomic<bool> queued{false};
    std::atomic<bool> go{false};
    std::atomic<size_t> sentOnReturn{0};
    FunctionProcess router("TxTestRouter", [&] {
        harness.tx.Deliver(transfer(5, 0xA1));
        harness.tx.Deliver(transfer(5, 0xB2));
        queued = true;
        WaitUntil([&] { return go.load(); });
        harness.tx.Deliver(transfer(6, 0xC3));
        sentOnReturn = harness.controller->SentCount();
    });
    ASSERT_TRUE(WaitUntil([&] { return queued.load(); }));
    EXPECT_EQ(0u, harness.controller->SentCount());
    OSUtil::StartProcess(harness.process->pid);
    ASSERT_EQ(1u, harness.SentAfter(1).size());
    harness.Answer(9, 5, 3, VELTO_S_ACK);
    const std::vector<VeltoMessage> sent = harness.SentAfter(2);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(0xA1, sent[0].data[1]);
    EXPECT_EQ(0xB2, sent[1].data[1]);
    // Both are handled and the process idles: the next delivery goes out before Deliver returns.
    go = true;
    ASSERT_TRUE(WaitUntil([&] { return router.Finished(); }));
    EXPECT_EQ(3u, sentOnReturn.load());
}

TEST(VeltoTxProc, AnAnswerToSendGoesOutAtOnceAheadOfTheQueues)
{
    TxHarness harness;
    harness.Transfer(9, 3, 5, 4);
    harness.SentAfter(1);
    OSUtil::Send(new VeltoAcknowledgeSig(AnswerMessage(9, 3, 7, VELTO_S_ACK), false), harness.process->pid);
    const std::vector<VeltoMessage> sent = harness.SentAfter(2);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(VELTO_S_ACK, VeltoMsgType(sent[1]));
    EXPECT_EQ(7u, VeltoMsgDestination(sent[1]));
}
