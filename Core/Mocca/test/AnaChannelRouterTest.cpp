/*
 * Tests the router between local analysis signals and the bus by sending it signals and comparing
 * what reaches four collectors and what the diagnosis logs under CANA and CANR. SetUp brings the
 * router up in its own block and drops its registration from the network management's collector.
 * Deliver waits for a total, so expected counts go on rising within a test unless Forget is
 * called. A log begins with a heading line, which is why the first logged message makes its size
 * 2.
 */
#include "AnaChannelRouter.h"
#include "MoccaBusFakes.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The router in a block of its own, with collectors for the network management, the handshake, the
// remote line and the run timer, through the INIT phases 1 and 2.
class AnaChannelRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("RouterTestBlock", 0, "", true);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            nmt = std::make_unique<Collector>("VeltoNmtProcess");
            handler = std::make_unique<Collector>("MoccaMessageHandler");
            qtn = std::make_unique<Collector>("QTNProcess");
            runTimer = std::make_unique<Collector>("RunTimer");
            router = std::make_unique<AnaChannelRouter>();
            AppProcess::SetInitSignal(nullptr);
            for (Collector* each : {nmt.get(), handler.get(), qtn.get(), runTimer.get()})
                each->Start();
            router->Start();
            runInitPhase(1, initSignal);
            runInitPhase(2, initSignal);
        });
        // The registration is awaited before it is forgotten; otherwise it could arrive late and
        // upset the counts of a test.
        ASSERT_TRUE(WaitUntil([&] { return nmt->Seen().size() == 1; }));
        EXPECT_EQ(nmt->Seen(), Strings{"VeltoGenericRegSig"});
        nmt->Forget();
    }
    // The router goes before the collectors it sends to, and the block goes last because the
    // processes live in it.
    void TearDown() override
    {
        router.reset();
        nmt.reset();
        handler.reset();
        qtn.reset();
        runTimer.reset();
        initSignal->free();
        OSUtil::KillBlock(block);
    }

    // Sends to the router and waits until collector has seen count signals in all.
    void Deliver(SigBase* signal, Collector& collector, size_t count)
    {
        // With a count of 0, or one already reached, the wait ends at once. Such a caller must
        // wait for something else, such as a log line, before it compares.
        OSUtil::Send(signal, router->GetPid());
        EXPECT_TRUE(WaitUntil([&] { return collector.Seen().size() >= count; }));
    }
    Strings Ana() { return diag->entries("CANA"); }
    Strings Rem() { return diag->entries("CANR"); }
    // The router passes the node event on to the handler, so one more signal there shows that the
    // partner has been dealt with.
    void AddPartner() { Deliver(NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 7), *handler, handler->Seen().size() + 1); }

    int32_t block = 0;
    std::unique_ptr<DiagTestReceiver> diag;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Collector> nmt, handler, qtn, runTimer;
    std::unique_ptr<AnaChannelRouter> router;
};

TEST_F(AnaChannelRouterTest, WithoutPartnerAMessageIsLoggedWithXAndNotSent)
{
    // X marks a message that was not sent and O one that was, followed by name, type, value, extra
    // and node.
    Deliver(new AnaChannelSignal(3, 0, 0), *nmt, 0);
    ASSERT_TRUE(WaitUntil([&] { return Ana().size() == 2; }));
    EXPECT_EQ(Ana(), (Strings{"direction-function (data), node", "X-C_ANA_ABORT (3,0,0),0"}));
    EXPECT_EQ(Rem(), Strings{"direction-function (data), node"});
    AddPartner();
    Deliver(new AnaChannelSignal(1, 1700000000, 4094), *nmt, 1);
    // Channel 4, destination 128, then type 1 with its value and extra.
    EXPECT_EQ(nmt->Seen(), Strings{"Data 4,128,1,1700000000,4094"});
    EXPECT_EQ(Ana().back(), "O-C_START_REQUEST (1,1700000000,4094),0");
}

// Network management returns a sent data signal to its client when the signal names one; the router
// names none, so that its own message never comes back to it as if another module had sent it.
TEST_F(AnaChannelRouterTest, ASentMessageIsNotReturnedToTheRouterAsIfReceived)
{
    // Answering true tells the collector that the signal is no longer its to free, and it then
    // notes the class name. The "Data" texts expected below therefore also show that nothing was
    // returned.
    nmt->answer = [](SigBase* signal) {
        auto* data = signalCast<VeltoClientDataSig>(signal);
        return data != nullptr && data->ReturnToClient();
    };
    AddPartner();
    handler->Forget();
    Deliver(new AnaChannelSignal(21, 0, 0), *nmt, 1);
    Deliver(new AnaChannelSignal(2, 0, 0), *nmt, 2);
    EXPECT_EQ(nmt->Seen(), (Strings{"Data 4,128,21,0,0", "Data 4,128,2,0,0"}));
    EXPECT_EQ(Ana(), (Strings{"direction-function (data), node", "O-C_MAIN_COSY_COMPLETED (21,0,0),0",
                              "O-C_MODULE_DONE (2,0,0),0"}));
    EXPECT_TRUE(handler->Seen().empty());
}

TEST_F(AnaChannelRouterTest, PartnersAreCountedOnlyFromChannelNotificationsAndNeverGoBelowZero)
{
    AddPartner();
    Deliver(NodeEvent(VeltoGenericNetSig::KIND_CONNECTED, 0), *handler, 2);
    // One partner has arrived and three departures follow, so the count ends at zero. The
    // unflagged arrival of node 8 leaves it there, hence the X line below.
    for (int i = 0; i < 3; ++i)
        Deliver(NodeEvent(VeltoGenericNetSig::KIND_NODE_GONE, 7), *handler, 3 + static_cast<size_t>(i));
    // Without the flag the event is passed on but not counted; an unknown kind is not passed on.
    Deliver(NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 8, 0), *handler, 6);
    // Six signals are already there, so this call and the next return at once. The wait for the
    // log line then shows that both were handled, as the router takes its signals in order.
    Deliver(NodeEvent(VeltoGenericNetSig::KIND_UNKNOWN, 9), *handler, 6);
    Deliver(new AnaChannelSignal(2, 0, 0), *handler, 6);
    ASSERT_TRUE(WaitUntil([&] { return Ana().size() == 2; }));
    EXPECT_EQ(Ana().back(), "X-C_MODULE_DONE (2,0,0),0");
    EXPECT_EQ(handler->Seen(), (Strings{"Net 2,7", "Net 0,0", "Net 3,7", "Net 3,7", "Net 3,7", "Net 2,8"}));
    EXPECT_TRUE(nmt->Seen().empty());
}

TEST_F(AnaChannelRouterTest, ReceivedMessagesAreLoggedAndRouted)
{
    // In a row either qtn or handler is set and names the one signal expected there; remoteLog
    // tells that the line belongs in CANR instead of CANA.
    struct Case
    {
        uint16_t type;
        const char* line;
        const char* qtn;
        const char* handler;
        bool remoteLog;
    };
    const Case cases[] = {
        {10, "I-C_REM_START (10,0,0),5", "QTN 2", nullptr, false},
        {11, "I-C_REM_STOP (11,0,0),5", "QTN 7", nullptr, false},
        {12, "I-C_REM_STARTREQUEST (12,0,0),5", "QTN 8", nullptr, false},
        {13, "I-C_REM_PREPARE (13,0,0),5", "QTN 1", nullptr, false},
        {14, "I-C_REM_SHUTDOWN (14,0,0),5", "QTN 3", nullptr, false},
        {15, "I-C_REM_NO_SHUTDOWN (15,0,0),5", "QTN 4", nullptr, false},
        {16, "I-C_REM_READY (16,0,0),5", "QTN 5", nullptr, false},
        {17, "I-C_REM_NOT_READY (17,0,0),5", "QTN 6", nullptr, true},
        {6, "I-C_CONTR_DONE (6,0,0),5", nullptr, "Ana 6,0,0", false},
        {22, "I-C_UNKNOWN (22,0,0),5", nullptr, "Ana 22,0,0", false},
        {25, "I-C_UNKNOWN (25,0,0),5", nullptr, "Ana 25,0,0", false},
        {0, "I-C_UNKNOWN (0,0,0),5", nullptr, "Ana 0,0,0", false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.type);
        // Both collectors are emptied for the row, so that a count of 1 means this row's signal.
        qtn->Forget();
        handler->Forget();
        Deliver(Transfer(each.type, 0, 0, 5), each.qtn != nullptr ? *qtn : *handler, 1);
        EXPECT_EQ(each.remoteLog ? Rem().back() : Ana().back(), each.line);
        EXPECT_EQ(each.qtn != nullptr ? qtn->Seen() : handler->Seen(),
                  Strings{each.qtn != nullptr ? each.qtn : each.handler});
    }
    // The run timer's stand-in gets its signal on its own thread.
    EXPECT_TRUE(WaitUntil([&] { return !runTimer->Seen().empty(); }));
    EXPECT_EQ(runTimer->Seen(), Strings{"RemoteStartSignal"});
}

TEST_F(AnaChannelRouterTest, AShortPayloadIsDiscardedAndTheValueKeepsItsSign)
{
    // Seven bytes are too few to decode. The second transfer is handled later, so its lone entry
    // in handler and log shows that the first left no trace.
    Deliver(Transfer(std::vector<uint8_t>{0, 6, 0, 0, 0, 0, 0}, 5), *handler, 0);
    Deliver(Transfer(6, -5, 65535, 9), *handler, 1);
    EXPECT_EQ(handler->Seen(), Strings{"Ana 6,-5,65535"});
    EXPECT_EQ(Ana(), (Strings{"direction-function (data), node", "I-C_CONTR_DONE (6,-5,65535),9"}));
}

TEST_F(AnaChannelRouterTest, LocalRemoteLineEventsAreMirroredOnTheBus)
{
    AddPartner();
    // The reverse of the received direction: line kind 2 becomes type 10 and kind 6 becomes type
    // 17. Kind 9 has no type and goes out as 65535, logged as unknown.
    Deliver(new QTNCanSignal(2), *nmt, 1);
    Deliver(new QTNCanSignal(6), *nmt, 2);
    Deliver(new QTNCanSignal(9), *nmt, 3);
    EXPECT_EQ(nmt->Seen(), (Strings{"Data 4,128,10,0,0", "Data 4,128,17,0,0", "Data 4,128,65535,0,0"}));
    // The run timer's stand-in gets its signal on its own thread.
    EXPECT_TRUE(WaitUntil([&] { return !runTimer->Seen().empty(); }));
    EXPECT_EQ(runTimer->Seen(), Strings{"RemoteStartSignal"});
    EXPECT_EQ(Rem().back(), "O-C_REM_NOT_READY (17,0,0),0");
    EXPECT_EQ(Ana().back(), "O-C_UNKNOWN (65535,0,0),0");
}
}  // namespace
