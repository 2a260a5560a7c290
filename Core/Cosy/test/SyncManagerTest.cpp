/*
 * Tests the sync manager of a block: raising syncs, mapping one to another, waiting for them,
 * checking them, and what it writes to rows, listings and traces. Await, Check and Raise send
 * signals from processes of the block and turn the outcome into a plain value. A sync can meet a
 * wait in two ways, from the history when it was raised earlier or by arriving while the wait is
 * parked, and the tests cover both. Record addresses differ from run to run, so they are replaced
 * by "#" before texts are compared.
 */
#include "CosyTestSupport.h"
#include "FileSystemForcedLines.h"
#include "TraceTestSupport.h"

namespace
{
struct Exchange
{
    const char* line;
    const char* answer;
};

// Consumers are bare numbers such as 0xA1. What a consumer has used up is remembered under its
// number, so separate calls can act for the same one.
class SyncManagerTest : public CosyCoreTest
{
protected:
    // The answer to a wait of the consumer for the syncs, sent by a process of the block that first
    // raises what raise gives; "parked" when the sync manager keeps the wait. The process withdraws a
    // parked wait before it ends.
    std::string Await(int32_t consumer, std::vector<int32_t> syncs, uint8_t mode = AwaitSyncsSig::CONSUME,
                      const std::function<void()>& raise = {})
    {
        // Stays as it is when no answer is found below, and so reports a wait that was kept until
        // the withdraw.
        std::string result = "parked";
        RunInBlock(block, [&] {
            const int32_t manager = SyncManager::pidOfBlock();
            (new AwaitSyncsSig(consumer, syncs.data(), static_cast<int32_t>(syncs.size()), mode, 0))->Send(manager);
            // Comes after the wait has been sent, so the raised sync meets a wait that is already
            // with the manager.
            if (raise)
                raise();
            // The withdraw comes back once the wait and the raises have been handled: an answered wait
            // is queued by then.
            (new WithDrawSignal())->Send(manager);
            SignalHandle<WithDrawSignal> withdrawn = ReceiveSignal<WithDrawSignal>(WAIT_UNTIL_BOUND_MS);
            EXPECT_NE(nullptr, withdrawn);
            // Looking without waiting is enough here, and it spares the parked cases the full time
            // bound. The withdraw comes back whether or not the wait was answered.
            if (SignalHandle<AwaitSyncsSig> answer = ReceiveSignal<AwaitSyncsSig>(OSUtil::RECEIVE_NO_WAIT))
            {
                result = "found";
                for (int32_t sync : answer->found)
                    result += " " + std::to_string(sync);
            }
        });
        return result;
    }
    // Asks whether the sync is available to this consumer without using it up. No answer within
    // the bound also reads as false.
    bool Check(int32_t consumer, int32_t sync)
    {
        bool available = false;
        RunInBlock(block, [&] {
            (new CheckSyncSig(consumer, &sync, 1, 0))->Send(SyncManager::pidOfBlock());
            if (SignalHandle<CheckSyncSig> answer = ReceiveSignal<CheckSyncSig>(WAIT_UNTIL_BOUND_MS))
                available = answer->fulfilled != 0;
        });
        return available;
    }
    // The default stamp 0 is accepted whatever the current stamp is, so tests that are not about
    // stamps can leave it out.
    void Raise(int32_t sync, int32_t stamp = 0)
    {
        RunInBlock(block, [&] { Cosy::sendSync(sync, stamp); });
    }
    // The forced line of the debug query, with the record addresses made "#".
    std::string Listing(const std::string& query)
    {
        // Must be in place before the query, since the listing goes to the forced lines and not
        // into the answer.
        FileSystemForcedLines forced;
        EXPECT_EQ(0, Ask(query).find("RA 00000")) << query;
        for (std::string line : forced.Get())
            if (line.rfind("SYMA- ", 0) == 0)
            {
                // One listing can hold several records, hence the loop. It replaces what stands
                // between "SYNC(" (five characters) and the next ")", so "SYNC(0x12ab): 9 []"
                // becomes "SYNC(#): 9 []".
                for (size_t at = line.find("SYNC("); at != std::string::npos; at = line.find("SYNC(", at + 1))
                    line.replace(at + 5, line.find(')', at) - at - 5, "#");
                return line;
            }
        return "no listing";
    }
    Strings Rows(const char* buffer) { return diag->entries(buffer); }
};

// A query answers -1 for a sync that has no mapping. Mapping 80003 a second time replaces the
// target 80004 by 80005, and the erase brings the query back to -1.
TEST_F(SyncManagerTest, TheMapCommandsMapOneSyncToAnotherAndRefuseWhatCannotBeMapped)
{
    const Exchange exchanges[] = {
        {"~COSY:MAPSYNC 75000,1", "RE 00502 ~COSY:MAPSYNC 75000,1"},  // outside the argument's range
        {"~COSY:MAPSYNC 1,89999", "RE 00502 ~COSY:MAPSYNC 1,89999"},  // the one sync of the range never mapped
        {"~COSY:MAPSYNC? 80001", "RA 00000 ~COSY:MAPSYNC 80001,-1"},
        {"~COSY:MAPSYNC 80001,7", "RA 00000 ~COSY:MAPSYNC 80001,7"},
        {"~COSY:MAPSYNC 7,80002", "RA 00000 ~COSY:MAPSYNC 7,80002"},
        {"~COSY:MAPSYNC? 80001", "RA 00000 ~COSY:MAPSYNC 80001,7"},
        {"~COSY:MAPSYNC 80003,80004", "RA 00000 ~COSY:MAPSYNC 80003,80004"},
        {"~COSY:MAPSYNC 80003,80005", "RA 00000 ~COSY:MAPSYNC 80003,80005"},
        {"~COSY:MAPSYNC? 80003", "RA 00000 ~COSY:MAPSYNC 80003,80005"},
        {"~COSY:ERASESYNCMAP 80003", "RA 00000 ~COSY:ERASESYNCMAP 80003"},
        {"~COSY:MAPSYNC? 80003", "RA 00000 ~COSY:MAPSYNC 80003,-1"},
    };
    for (const Exchange& exchange : exchanges)
        EXPECT_EQ(exchange.answer, Ask(exchange.line)) << exchange.line;
    // The mappings form the chain 80001 -> 7 -> 80002. Raising 80001 gives 80001 and 7 and stops
    // there, which also rules out endless loops through circular mappings.
    Raise(80001);
    EXPECT_TRUE(HasSync(80001));
    EXPECT_TRUE(HasSync(7)) << "the target is raised with its source";
    EXPECT_FALSE(HasSync(80002)) << "a mapping is followed one level only";
    Raise(80003);
    EXPECT_FALSE(HasSync(80005)) << "an erased mapping raises nothing";
}

// An occurrence stays in the history and records who has consumed it, so 0xA1 using sync 5 leaves
// it free for 0xB2. Raising 5 again starts with no consumers.
TEST_F(SyncManagerTest, ConsumingWaitsTakeAnOccurrenceOncePerConsumerAndChecksTakeNothing)
{
    // One of the listed syncs is enough: 4 is never raised, and the answer names 5 alone.
    EXPECT_EQ("found 5", Await(0xA1, {4, 5}, AwaitSyncsSig::CONSUME, [&] { Cosy::sendSync(5, 0); }));
    EXPECT_EQ("parked", Await(0xA1, {5})) << "the occurrence is used up for its consumer";
    EXPECT_FALSE(Check(0xA1, 5));
    EXPECT_TRUE(Check(0xB2, 5)) << "another consumer may still use it";
    EXPECT_EQ("found 5", Await(0xB2, {5}));
    // CHECK_ONLY does not use up an occurrence, but it respects earlier use: 0xB2 has consumed
    // this one, so even its check is parked.
    EXPECT_EQ("parked", Await(0xB2, {5}, AwaitSyncsSig::CHECK_ONLY));
    EXPECT_EQ("found 5", Await(0xD4, {5}, AwaitSyncsSig::CHECK_ONLY));
    EXPECT_EQ("found 5", Await(0xD4, {5})) << "a waiting check consumes nothing";
    EXPECT_EQ("found 5", Await(0xA1, {5}, AwaitSyncsSig::CONSUME, [&] { Cosy::sendSync(5, 0); }))
        << "a new occurrence is free for every consumer";
    EXPECT_EQ("parked", Await(0xC3, {})) << "a wait for nothing waits until it is withdrawn";
}

// With 12 as the current stamp, 11 is out of date while 12, 4096 and 0 are accepted. The history
// rows also list the refused sync and the private one, so a row does not mean that the sync was
// kept.
TEST_F(SyncManagerTest, OnlySyncsOfAValidStampCountAndPrivateSyncsAreNeverKept)
{
    runState.stamp = 12;
    Raise(1, 11);
    Raise(2, 4096);
    Raise(3, 12);
    Raise(80004, 0);
    // The private sync has to be raised while the wait is parked. As it is not kept, a wait sent
    // afterwards would not find it.
    EXPECT_EQ("found 70105", Await(0xA1, {70105}, AwaitSyncsSig::CONSUME, [&] { Cosy::sendSync(70105, 0); }));
    EXPECT_FALSE(HasSync(1)) << "a stale stamp changes nothing";
    EXPECT_TRUE(HasSync(2));
    EXPECT_TRUE(HasSync(3));
    EXPECT_TRUE(HasSync(80004));
    EXPECT_FALSE(HasSync(70105)) << "a private sync answers a parked wait only";
    EXPECT_EQ((Strings{"Sync, Valid", "1, OUT-OF-DATE", "2, OK", "3, OK", "80004, OK", "70105, OK"}),
              Rows("SYNCHST"));
}

// The brackets in the sync listing name the consumers that have used a record: empty at first,
// "A1, " after the wait of 0xA1. A wait row says DIRECT when the history answered it and REGIST
// when it was parked.
TEST_F(SyncManagerTest, TheDebugQueriesListTheWaitsAndTheHistoryAndEveryWaitWritesItsRow)
{
    Raise(80010);
    Raise(9);
    EXPECT_EQ("SYMA- Sync history size=2\nSYNC(#): 9 []\nSYNC(#): 80010 []\n", Listing("~COSY:DBUG:SYNC?"));
    EXPECT_EQ("found 9", Await(0xA1, {9}));
    std::string waits = "none";
    // Wait, listing and withdraw are done in one process, so the wait is still parked when the
    // listing is made. The syncs are given as 80011, 3 and listed in ascending order.
    RunInBlock(block, [&] {
        const int32_t syncs[] = {80011, 3};
        const int32_t manager = SyncManager::pidOfBlock();
        (new AwaitSyncsSig(0xB2, syncs, 2, AwaitSyncsSig::CONSUME, 0))->Send(manager);
        waits = Listing("~COSY:DBUG:WAIT?");
        (new WithDrawSignal())->Send(manager);
        SignalHandle<WithDrawSignal> withdrawn = ReceiveSignal<WithDrawSignal>(WAIT_UNTIL_BOUND_MS);
        EXPECT_NE(nullptr, withdrawn);
    });
    EXPECT_EQ("SYMA- AwaitSync size=1\nlist: 0xb2 {3,80011,}\n", waits);
    // The withdraw must have removed the wait from the list, not just returned to its sender.
    EXPECT_EQ("SYMA- AwaitSync size=0\n", Listing("~COSY:DBUG:WAIT?"));
    EXPECT_EQ("SYMA- Sync history size=2\nSYNC(#): 9 [A1, ]\nSYNC(#): 80010 []\n", Listing("~COSY:DBUG:SYNC?"));
    EXPECT_EQ((Strings{"Operation, SyncList", "DIRECT, list: 0xa1 {9,}\n", "REGIST, list: 0xb2 {3,80011,}\n"}),
              Rows("SYNCWIT"));
}
}  // namespace

// The history entries' addresses in the traces made "#", so that lines can be compared.
Strings WithoutAddresses(Strings lines)
{
    // Everything after "obj=" is cut, so this suits lines that end with the address. Only the
    // first "SYNC(" of a line is treated, which is enough for the trace lines compared here.
    for (std::string& line : lines)
    {
        if (const size_t at = line.find("obj="); at != std::string::npos)
            line.replace(at + 4, std::string::npos, "#");
        if (const size_t at = line.find("SYNC("); at != std::string::npos)
            line.replace(at + 5, line.find(')', at) - at - 5, "#");
    }
    return lines;
}

// Looks at the traces of both ways to an answer. The first wait finds sync 5 in the history and
// must give exactly four lines; the second is parked, and sync 9 finds it on arrival.
TEST_F(SyncManagerTest, TheTracesFollowAWaitThroughTheHistoryAndAParkedWaitThroughItsSync)
{
    TraceServerFixture server;
    TraceBlockOutput output(block, "CosyTestBlock");
    output.Run([] {
        TraceServer::ExecuteCommand("set SyncManagerDistributeSync stream");
        TraceServer::ExecuteCommand("set SyncManagerSyncFind stream");
    });
    Raise(5);
    // The raise's own lines have come before the wait is sent.
    EXPECT_TRUE(WaitUntil([&] {
        const Strings lines = output.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("SyncManager distribute: "); });
    }));
    // Waiting for the answer inside the collected body keeps the process there until the manager
    // has handled the wait. The temporary vector lives to the end of the whole expression, so its
    // data stays valid through the constructor and Send.
    Strings lines = WithoutAddresses(output.RunAndCollect([&] {
        (new AwaitSyncsSig(0xA1, std::vector<int32_t>{5, 9}.data(), 2, AwaitSyncsSig::CHECK_ONLY, 0))
            ->Send(SyncManager::pidOfBlock());
        (void)ReceiveSignal<AwaitSyncsSig>(WAIT_UNTIL_BOUND_MS);
    }));
    // An ASSERT and not an EXPECT, because the lines below take the first three elements and index
    // 3.
    ASSERT_EQ(4u, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ((Strings{"SYMA- sync intersection : sync=5", ".... : sync found = 5, obj=#", ".... : check only"}),
              Strings(lines.begin(), lines.begin() + 3));
    // The fourth line is checked at its start and end only, which leaves the text in between open.
    EXPECT_TRUE(lines[3].starts_with(".... : 'SYNC(#): 5 ")) << lines[3];
    EXPECT_TRUE(lines[3].ends_with("' is NEW for consumer=A1")) << lines[3];

    EXPECT_EQ("found 9", Await(0xB2, {9}, AwaitSyncsSig::CONSUME, [] { Cosy::sendSync(9, 0); }));
    // The answer has come; the lines traced on the way reach the output after it, on the trace
    // server's thread.
    const Strings parked = {"SYMA- sync intersection : sync=9", "SyncManager sync 9 added to history, obj=#",
                            "SyncManager : syncFind : sync=9", ".... sync found YES", ".... consumable YES",
                            ".... : consumed YES, by B2"};
    // Reads the output afresh on each poll and asks only that the expected lines are present, in
    // whatever order and among others. The outer variable keeps the last state read, which the
    // failure message then prints.
    const auto tracedAll = [&] {
        lines = WithoutAddresses(output.Lines());
        return std::all_of(parked.begin(), parked.end(), [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    };
    EXPECT_TRUE(WaitUntil(tracedAll)) << ::testing::PrintToString(lines);
}
