#include "ClearSig.h"
#include "Cosy.h"
#include "CosyTestSupport.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "OSUtilProcessInfo.h"
#include "ProcessTestSupport.h"
#include "SyncBusMessage.h"
#include "SyncManager.h"
#include "SyncManagerSignals.h"
#include "SyncSignal.h"
#include "VeltoGenericDataSig.h"
#include "VeltoGenericNetSig.h"
#include "VeltoGenericRegSig.h"
#include "VeltoMessage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace
{
// Puts the separating space before each byte but the first, so there is none at the ends; a count
// of zero gives an empty text.
std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    for (size_t index = 0; index < count; ++index)
    {
        // Room for the space, two digits and the terminating null.
        char pair[4];
        std::snprintf(pair, sizeof pair, index == 0 ? "%02X" : " %02X", bytes[index]);
        text += pair;
    }
    return text;
}

std::string Hex(const SyncBusMessage& message)
{
    const auto bytes = message.encode();
    return Hex(bytes.data(), bytes.size());
}

// The first four bytes are one big-endian word with the stamp from bit 20 up and the sync number
// below; two bytes of function and two of counter number follow. Sync 1234 with stamp 7 is 0x4D2
// plus 7 shifted by 20, so 00 70 04 D2. A reload change of counter 70000 keeps the low 16 bits of
// the number: 70000 - 65536 = 4464, or 11 70.
TEST(SyncBusMessageTest, MessagesAreBuiltAsTheyTravel)
{
    const struct
    {
        SyncBusMessage message;
        const char* bytes;
    } rows[] = {
        {SyncBusMessage::sync(17, 3), "00 30 00 11 00 00 00 00"},
        {SyncBusMessage::sync(1234, 7), "00 70 04 D2 00 00 00 00"},
        {SyncBusMessage::sync(5, 0x1007), "00 70 00 05 00 00 00 00"},  // only 12 bits of the stamp
        {SyncBusMessage::sync(-1, 0), "00 0F FF FF 00 00 00 00"},      // negative syncs as 0xFFFFF
        {SyncBusMessage::clear(100), "00 00 00 64 00 01 00 00"},
        {IncCounter(3, 70011, ValueChange::KIND_PLAIN, 42).toBusMessage(), "00 01 11 7B 00 02 00 03"},
        {IncCounter(3, 70011, ValueChange::KIND_ANALYSIS_PHASE, 42).toBusMessage(), "00 01 38 7F 00 02 00 03"},
        {IncCounter(3, 70011, ValueChange::KIND_OWN_SYNC, 42).toBusMessage(), "00 00 00 00 00 02 00 03"},
        {DecCounter(65535, 2000000000, 9, ValueChange::KIND_ANALYSIS_PHASE).toBusMessage(), "00 01 38 7F 00 03 FF FF"},
        {DecCounter(12, 400, 9).toBusMessage(), "00 00 01 90 00 03 00 0C"},  // the stamp stays home
        {IncReloadValue(70000, 42).toBusMessage(), "00 00 00 00 00 04 11 70"},
        {DecReloadValue(7, 42).toBusMessage(), "00 00 00 00 00 05 00 07"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.bytes, Hex(row.message));
}

// Bits 0 to 16 and bit 19 make up the number, bit 17 comes out as the capture flag and the top 12
// bits as the stamp. So 0x00020064 reads as sync 100 with capture set, and 0x00040064 as plain
// sync 100.
TEST(SyncBusMessageTest, TheReaderTakesTheNumberWithoutBits17And18AndTheCaptureFlag)
{
    const struct
    {
        uint32_t word;
        int32_t sync;
        int32_t stamp;
        bool capture;
    } rows[] = {
        {0x00300011u, 17, 3, false},
        {0x00040064u, 100, 0, false},  // bit 18 is not used
        {0x00020064u, 100, 0, true},
        {0x0008ABCDu, 0x8ABCD, 0, false},  // bit 19 belongs to the number
        {0xFFF00001u, 1, 0xFFF, false},
    };
    for (const auto& row : rows)
    {
        // The word is split by shifts, so the byte order does not depend on the machine. The fixed
        // tail 0, 3, 0, 12 is function 3, a decrement, of counter 12.
        const uint8_t bytes[] = {static_cast<uint8_t>(row.word >> 24), static_cast<uint8_t>(row.word >> 16),
                                 static_cast<uint8_t>(row.word >> 8), static_cast<uint8_t>(row.word), 0, 3, 0, 12};
        SyncBusMessage message = SyncBusMessage::sync(0, 0);
        ASSERT_TRUE(SyncBusMessage::decode(bytes, sizeof bytes, message));
        EXPECT_EQ(row.sync, message.syncNumber()) << std::hex << row.word;
        EXPECT_EQ(row.stamp, message.stamp()) << std::hex << row.word;
        EXPECT_EQ(row.capture, message.capture()) << std::hex << row.word;
        EXPECT_EQ(SyncBusMessage::DEC, message.function());
        EXPECT_EQ(12, message.counterNumber());
    }
    // Null data and a message one byte short of eight are both refused.
    SyncBusMessage message = SyncBusMessage::sync(0, 0);
    EXPECT_FALSE(SyncBusMessage::decode(nullptr, 0, message));
    const uint8_t shortMessage[7] = {};
    EXPECT_FALSE(SyncBusMessage::decode(shortMessage, sizeof shortMessage, message));
}

// The block's bus node as the sync manager and the counter operations see it: it keeps the channels
// registered with it and the messages given to it, as hexadecimal texts.
class BusNodeStandIn : public AppProcess
{
public:
    BusNodeStandIn() : AppProcess("VeltoNode", 20, 8000, 0) {}
    // The kill waits without limit, so that the handler is no longer running when the lock and the
    // notes it uses are destroyed.
    ~BusNodeStandIn() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    // Each signal leaves by exactly one way: back to its sender, on to handleSystemSignal, or
    // freed at the end. A new branch must keep to this, or the signal is leaked or freed twice.
    void sigHandler(SigBase* signal) override
    {
        if (auto* registration = signalCast<VeltoGenericRegSig>(signal))
            Note("Reg " + std::to_string(registration->channel));
        else if (auto* data = signalCast<VeltoGenericDataSig>(signal))
        {
            // Like network management: the data is copied out and the signal given back, with error 141
            // while the node has no number.
            std::vector<uint8_t> bytes(data->length);
            data->CopyOutboundData(bytes.data());
            // Read once, so that the note and the error given back agree even if the test switches
            // the flag in between.
            const bool refused = refusing;
            // Data on another channel or for a single node gets a text that matches no expected
            // message, so a wrong address fails the comparison.
            if (data->channel == SyncBusMessage::CHANNEL && data->destination == SyncBusMessage::DEST_ALL)
                Note((refused ? "refused " : "") + Hex(bytes.data(), data->length));
            else
                Note("other bus data");
            data->error = refused ? static_cast<uint32_t>(VELTO_ERR_NO_NODE_NUMBER) : 0u;
            // Once the signal has gone back it belongs to its sender again and must not be freed
            // here; it is freed below only when it was not returned.
            if (data->ReturnToClient())
                return;
        }
        else if (signalCast<ProbeSig>(signal) != nullptr)
            ++probes;
        else
        {
            handleSystemSignal(signal);
            return;
        }
        signal->free();
    }
    std::atomic<int> probes{0};
    // The node has no number: what it is given goes back refused.
    std::atomic<bool> refusing{false};
    // Returns a copy made under the lock, because the handler may add notes on its own thread
    // while the test compares.
    Strings Seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> guard(lock);
        seen.clear();
    }

private:
    void Note(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(text);
    }

    std::mutex lock;
    Strings seen;
};

class CosyBusTest : public CosyCoreTest
{
protected:
    void MakeProcesses() override
    {
        busNode = std::make_unique<BusNodeStandIn>();
        busNode->Start();
    }
    void EndProcesses() override { busNode.reset(); }

    // What arrives from node 3 on the bus channel, applied by the sync manager when it returns: what
    // the sync manager passed on to the counter manager is then queued there before any later command.
    void Receive(const SyncBusMessage& message, uint16_t node = 3)
    {
        // The signal gets a heap copy because the encoded array is gone when this function object
        // returns, possibly before the sync manager reads the data. The HasSync question after it
        // is asked for the wait, not for its answer.
        RunInBlock(block, [&] {
            const auto bytes = message.encode();
            auto* copy = new uint8_t[bytes.size()];
            std::copy(bytes.begin(), bytes.end(), copy);
            auto* data = new VeltoGenericDataSig;
            data->SetData(copy, SyncBusMessage::LENGTH);
            data->channel = SyncBusMessage::CHANNEL;
            data->node = node;
            OSUtil::Send(data, SyncManager::pidOfBlock());
        });
        (void)HasSync(0);
    }
    // The bus messages once the counter manager, the sync manager and the bus node have taken what was
    // sent before.
    Strings BusMessages()
    {
        (void)Ask("~COSY:CNT? 0");
        (void)HasSync(0);
        // The processes are passed in the order a message takes: counter manager, sync manager,
        // bus node. Probing the node first would miss a message still held by one of the others.
        // The expected count is read before the probe is sent, since the handler may raise it at
        // once.
        const int probed = busNode->probes + 1;
        OSUtil::Send(new ProbeSig(0), busNode->GetPid());
        EXPECT_TRUE(WaitUntil([&] { return busNode->probes == probed; }));
        Strings seen = busNode->Seen();
        busNode->Forget();
        return seen;
    }

    std::unique_ptr<BusNodeStandIn> busNode;
};

// A message given to the bus node while the node has no number (on its way to one, or looking for a
// free one after a clash of numbers) is refused; the sync manager sends it again, in its order, once
// the node is connected. What the bus node gives back after sending is not applied a second time.
TEST_F(CosyBusTest, WhatTheBusNodeRefusesWithoutANumberGoesOutOnceTheNodeHasOne)
{
    (void)BusMessages();
    busNode->refusing = true;
    EXPECT_EQ("RA 00000 COSY:SND 100", Ask("COSY:SND 100"));
    EXPECT_EQ("RA 00000 COSY:CLR0 100", Ask("COSY:CLR0 100"));
    // The counter's increment takes another road to the sync manager than the commands: it is made
    // once they are refused, so that the three come in a known order.
    Strings refused = BusMessages();
    RunInBlock(block, [&] { CounterUtil::inc(12, 0); });
    for (const std::string& message : BusMessages())
        refused.push_back(message);
    // Sync 100 (0x64) with function 0, its clear with function 1, and function 2 for counter 12
    // (0x0C) without a sync.
    const Strings sent{"00 00 00 64 00 00 00 00", "00 00 00 64 00 01 00 00", "00 00 00 00 00 02 00 0C"};
    Strings expected;
    for (const std::string& message : sent)
        expected.push_back("refused " + message);
    EXPECT_EQ(expected, refused);
    busNode->refusing = false;

    // Tells the sync manager of a network event of the given kind; nothing but the kind differs
    // between the calls.
    const auto connected = [&](uint32_t kind) {
        RunInBlock(block, [&] {
            (new VeltoGenericNetSig(kind, 1, 0, "P5162K", "DEAAB09150", 11))->Send(SyncManager::pidOfBlock());
        });
    };
    connected(VeltoGenericNetSig::KIND_NEW_NODE);
    EXPECT_EQ((Strings{}), BusMessages()) << "another node's arrival gives this one no number";
    connected(VeltoGenericNetSig::KIND_CONNECTED);
    EXPECT_EQ(sent, BusMessages()) << "sent again in their order";
    connected(VeltoGenericNetSig::KIND_CONNECTED);
    // A second connection finds nothing left to send, so a message that went out is no longer held
    // for repeating.
    EXPECT_EQ((Strings{}), BusMessages()) << "each goes out once";

    EXPECT_FALSE(HasSync(100)) << "the sync given back after its clear is not kept again";
    EXPECT_EQ("RA 00000 ~COSY:CNT 12,1,0", Ask("~COSY:CNT? 12")) << "the increment counted once";
}

TEST_F(CosyBusTest, TheSyncManagerRegistersForChannel1AndSendsGlobalSyncsToAllNodes)
{
    EXPECT_EQ((Strings{"Reg 1"}), BusMessages());
    EXPECT_EQ("RA 00000 COSY:SND 100", Ask("COSY:SND 100"));
    RunInBlock(block, [&] {
        // 70000 is the private one of these; the other two are kept here although they do not go
        // out.
        for (int32_t sync : {70000, 80001, 2100000012})
            (new SyncSignal(true, sync, 0))->Send(0);
        (new SyncSignal(true, 69999, 4096))->Send(0);
    });
    // 69999 is 0x1116F. Its stamp 4096 is 0x1000, whose low 12 bits are zero, so the upper part of
    // the word stays empty.
    EXPECT_EQ((Strings{"00 00 00 64 00 00 00 00", "00 01 11 6F 00 00 00 00"}), BusMessages())
        << "syncs from 70000 up never leave the node; 4096 travels as stamp 0";
    EXPECT_TRUE(HasSync(100));
    EXPECT_TRUE(HasSync(80001));
    EXPECT_TRUE(HasSync(2100000012));
    EXPECT_FALSE(HasSync(70000)) << "a private sync is never kept";

    EXPECT_EQ("RA 00000 COSY:CLR0 100", Ask("COSY:CLR0 100"));
    EXPECT_EQ((Strings{"00 00 00 64 00 01 00 00"}), BusMessages()) << "the clear goes to the other nodes";
    EXPECT_FALSE(HasSync(100));

    // With 5 as the current stamp, a sync stamped 6 is neither sent nor kept.
    runState.stamp = 5;
    RunInBlock(block, [&] { (new SyncSignal(true, 200, 6))->Send(0); });
    EXPECT_EQ((Strings{}), BusMessages()) << "a sync of another analysis has no effect";
    EXPECT_FALSE(HasSync(200));
}

TEST_F(CosyBusTest, AMappedSyncIsRaisedWithItsSourceOneLevelDeepAndSentOnTheBusBelow70000)
{
    (void)BusMessages();
    bool refused = true;
    RunInBlock(block, [&] {
        // Both calls must return false for refused to become false. It starts as true, so the
        // check also fails if the block never ran this code.
        refused = Cosy::mapSync(75000, 100) || Cosy::mapSync(80061, 89999);
        EXPECT_TRUE(Cosy::mapSync(80061, 100));
        EXPECT_TRUE(Cosy::mapSync(100, 80002));
        EXPECT_TRUE(Cosy::mapSync(80070, 80071));
        EXPECT_TRUE(Cosy::mapSync(80070, 80072));  // replaces the earlier target
        runState.stamp = 5;
        // 80061 raises 100, which goes out as 00 50 00 64, stamp 5 and number 0x64. 80070 raises
        // 80072, which stays in the node.
        for (int32_t sync : {80061, 80070})
            (new SyncSignal(true, sync, 5))->Send(0);
    });
    EXPECT_FALSE(refused) << "numbers outside the mappable ranges";
    EXPECT_EQ((Strings{"00 50 00 64 00 00 00 00"}), BusMessages()) << "the target below 70000, with the stamp";
    for (int32_t sync : {80061, 100, 80070, 80072})
        EXPECT_TRUE(HasSync(sync)) << sync;
    EXPECT_FALSE(HasSync(80002)) << "the target's own mapping is not followed";
    EXPECT_FALSE(HasSync(80071));

    EXPECT_EQ("RA 00000 COSY:CLR0 100", Ask("COSY:CLR0 100"));
    // Sync 80061 is still kept from before, so it is cleared first; otherwise finding it
    // afterwards would not show that it was raised again. Sync 100 was cleared by the command for
    // the same reason.
    RunInBlock(block, [&] {
        Cosy::unmapSync(80061);
        Cosy::clearSync(80061);
        (new SyncSignal(true, 80061, 5))->Send(0);
    });
    EXPECT_TRUE(HasSync(80061));
    EXPECT_FALSE(HasSync(100)) << "the mapping was erased";
}

TEST_F(CosyBusTest, WhatArrivesOnTheBusIsAppliedHereAndNeverSentBack)
{
    (void)BusMessages();
    // Against the current stamp 7, the three syncs cover stamp 0, the same stamp and a different
    // one.
    runState.stamp = 7;
    Receive(SyncBusMessage::sync(100, 0));
    Receive(SyncBusMessage::sync(101, 7));
    Receive(SyncBusMessage::sync(102, 6));
    EXPECT_TRUE(HasSync(100)) << "stamp 0 is valid in any analysis";
    EXPECT_TRUE(HasSync(101));
    EXPECT_FALSE(HasSync(102)) << "a stamp that is neither 0 nor the current one";

    Receive(SyncBusMessage::clear(101));
    EXPECT_FALSE(HasSync(101));

    // The capture flag (bit 17): recognised, not applied.
    Receive(SyncBusMessage::sync(0x20000 | 103, 0));
    EXPECT_FALSE(HasSync(103));

    // Two increments and one decrement leave 1. The decrement's sync 400 plays no part, as the
    // counter does not reach zero. The last number of the answer follows the reload changes, to 1
    // and back to 0.
    Receive(IncCounter(12, 0, ValueChange::KIND_PLAIN, 42).toBusMessage());
    Receive(IncCounter(12, 0, ValueChange::KIND_PLAIN, 42).toBusMessage());
    Receive(DecCounter(12, 400, 7).toBusMessage());
    EXPECT_EQ("RA 00000 ~COSY:CNT 12,1,0", Ask("~COSY:CNT? 12"));
    Receive(IncReloadValue(12, 42).toBusMessage());
    EXPECT_EQ("RA 00000 ~COSY:CNT 12,1,1", Ask("~COSY:CNT? 12"));
    Receive(DecReloadValue(12, 42).toBusMessage());
    EXPECT_EQ("RA 00000 ~COSY:CNT 12,1,0", Ask("~COSY:CNT? 12"));

    // A peer's increment of the analysis-phase counter is dropped: this node goes on.
    Receive(IncCounter(65535, 0, ValueChange::KIND_PLAIN, 42).toBusMessage());
    EXPECT_EQ("RE 00912 ~COSY:CNT 65535", Ask("~COSY:CNT? 65535"));
    // The notes were last emptied at the start, so this covers everything received in the test.
    EXPECT_EQ((Strings{}), BusMessages()) << "nothing that arrived went back to the bus";
}

TEST_F(CosyBusTest, TheSyncBufferTellsWhoSentReceivedAndClearedEachSync)
{
    int32_t sender = 0;
    RunInBlock(block, [&] {
        // Syncs sent from the block are listed under this process, while those received and the
        // clears are listed under the sync manager's.
        sender = OSUtil::GetCurrentPid();
        for (int32_t sync : {100, 80001, 70000, 2100000012})
            (new SyncSignal(true, sync, 0))->Send(0);
        (new SyncSignal(true, 0, 0))->Send(0);  // never sent: no row
    });
    // Besides checking the sync, this lets the sync manager take the sends before the bus data
    // arrives, which keeps the rows in a known order.
    EXPECT_TRUE(HasSync(80001));
    Receive(SyncBusMessage::sync(101, 0), 3);
    Receive(SyncBusMessage::clear(101), 3);
    RunInBlock(block, [&] {
        Cosy::clearSync(100);
        Cosy::clearSync(-1);
    });
    // The clear of -1 removed every sync, 80001 included, and has its own letter A in the list.
    EXPECT_FALSE(HasSync(80001));
    const std::string own = std::to_string(processes->getSyncManager().GetPid());
    const std::string other = std::to_string(sender);
    EXPECT_EQ((Strings{"Broad/Intern/eXternal/Clear/All, PID, Node, Sync", "B, " + other + ", 42, 100",
                       "I, " + other + ", 42, 80001", "I, " + other + ", 42, 70000", "I, " + other + ", 42, 2100000012",
                       "X, " + own + ", 3, 101", "C, " + own + ", 3, 101", "C, " + own + ", 42, 100",
                       "A, " + own + ", 42, -1"}),
              diag->entries("SYNC"));
}

TEST_F(CosyBusTest, ChangesOfBusWideCountersGoToAllNodesAndTheOthersStayLocal)
{
    (void)BusMessages();
    // Counters 12, 49999 and 65535 produce messages; 50001, 0 and -4 do not, nor does the change
    // of 13 made through incEx. Counter 12 goes to 1 and back to 0, which raises sync 300.
    RunInBlock(block, [&] {
        CounterUtil::inc(12, 300);
        CounterUtil::dec(12, 300, 0, ValueChange::KIND_PLAIN);
        CounterUtil::incReload(49999, 1, 42);
        CounterUtil::inc(50001, 0);
        CounterUtil::inc(0, 0);
        CounterUtil::dec(-4, 0, 0, ValueChange::KIND_PLAIN);
        CounterUtil::incEx(13, 0, 0, 42, ValueChange::KIND_PLAIN);
        CounterUtil::dec(65535, 2000000000, 0, ValueChange::KIND_ANALYSIS_PHASE);
    });
    Strings messages = BusMessages();
    // The changes go out in their order; the sync manager sends sync 300 meanwhile.
    const auto sync = std::find(messages.begin(), messages.end(), "00 00 01 2C 00 00 00 00");
    // Must stop the test when the sync is absent, because erasing the end iterator is undefined.
    // With the sync taken out, the remaining messages can be compared in order wherever it came.
    ASSERT_NE(messages.end(), sync) << "counter 12 reaches zero and raises its global sync 300, which goes out too";
    messages.erase(sync);
    EXPECT_EQ((Strings{"00 00 01 2C 00 02 00 0C", "00 00 01 2C 00 03 00 0C", "00 00 00 00 00 04 C3 4F",
                       "00 01 38 7F 00 03 FF FF"}),
              messages);
    EXPECT_EQ("RA 00000 ~COSY:CNT 50001,1,0", Ask("~COSY:CNT? 50001")) << "a local counter changes here only";
    EXPECT_EQ("RA 00000 ~COSY:CNT 13,1,0", Ask("~COSY:CNT? 13"));
    EXPECT_TRUE(HasSync(300)) << "counter 12 reached zero";
}
}  // namespace
