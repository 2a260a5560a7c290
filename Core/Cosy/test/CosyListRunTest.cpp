/*
 * Runs lists of instruction elements and checks their whole life: start, replies, completion
 * syncs, stop, reset and abort. Instructions are answered either at once by '~FORCE' or by a
 * holder, which keeps '~HOLD' back until Release and so pins a list at a known element. Results
 * arrive in a CosyEndSignal or, for lists started by '~COSY:STARTLIST', in event F300. Calls that
 * use the block's own process, such as starting a list and receiving its end signal, go through
 * RunInBlock.
 */
#include "AbortSignal.h"
#include "Cosy.h"
#include "CosyEndSignal.h"
#include "CosyManager.h"
#include "CosyTestSupport.h"
#include "DiagBuffer.h"
#include "InstructionElmt.h"
#include "TotabSignal.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <atomic>

namespace
{
// The exchanges run in table order and build on each other: the first starts the list, and the
// last two stop it and count the running lists again.
struct Exchange
{
    const char* line;
    const char* answer;
};

class CosyListRunTest : public CosyListTest
{
};

TEST_F(CosyListRunTest, InstructionElementsSendTheirInstructionsAndTheListEndsWithResult0)
{
    Define("5", {"IPAR 5,'~FORCE:REPLY \"RA\",0'", "ISEQ 5,'~FORCE:REPLY \"RA\",0'", "IPAR 5,'~FORCE:REPLY \"RA\",0'"});
    EXPECT_EQ(0, StartResult("5", 0));
    EXPECT_EQ(0, StartResult("5", 3)) << "a list runs again, also under an analysis stamp";
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    // The command is answered at the start, not at the end of the list, so the end has to be
    // polled for.
    EXPECT_TRUE(WaitUntil([&] { return Ask("COSY:STAT?") == "RA 00000 COSY:STAT 0"; }));
    EXPECT_EQ((Outputs{{}, {}}), cosyBlock->Sent());
}

// A list of a sequential and a parallel instruction, run with one kind's scope on: all its lines, and only
// those of the elements of that kind.
TEST_F(CosyListRunTest, EachInstructionKindTracesUnderItsOwnScope)
{
    TraceServerFixture server;
    TraceBlockOutput output(block, "CosyListRunTrace");
    Define("5", {"ISEQ 5,'~FORCE:REPLY \"RA\",0'", "IPAR 5,'~FORCE:REPLY \"RA\",0'"});
    struct Case
    {
        const char* scope;
        Strings lines;
    };
    // ISEQ waits twice, first for the reply and then for sync 70100, and names itself, 1, as
    // successor while it waits. IPAR is done with the reply alone and leads on to 3, the end of
    // this list of two elements.
    const Case cases[] = {
        {"CosyElemIseq",
         {R"(ELMT:5:COSY:ISEQ 5,'~FORCE:REPLY "RA",0')", "....: prepare to wait for sync '70100'",
          R"(....: sending instruction '~FORCE:REPLY "RA",0')", "....: next state 'WAITING / REPLY' successor 1",
          R"(ELMT:5:COSY:ISEQ 5,'~FORCE:REPLY "RA",0' - Command reply = 0, ack=1)",
          "....: act state = WAITING / REPLY", "....: next state 'WAITING / AWAITSYNC'",
          "....: next state 'WAITING / AWAITSYNC' successor 1",
          R"(ELMT: - :COSY:ISEQ 5,'~FORCE:REPLY "RA",0' - sync 70100 AVAILABLE ! )",
          "....: act state = WAITING / AWAITSYNC", "....: next state 'EXECUTING / AVAILABLE'",
          "....: next state 'READY / IDLE' successor 2"}},
        {"CosyElemIpar",
         {R"(ELMT:5:COSY:IPAR 5,'~FORCE:REPLY "RA",0')", R"(....: sending instruction '~FORCE:REPLY "RA",0')",
          "....: next state 'WAITING / REPLY' successor 2",
          R"(ELMT:5:COSY:IPAR 5,'~FORCE:REPLY "RA",0' - Command reply = 0, ack=1)",
          "....: act state = WAITING / REPLY", "....: next state 'EXECUTING / AVAILABLE'",
          "....: next state 'READY / IDLE' successor 3"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.scope);
        output.Run([&] { TraceServer::ExecuteCommand(std::string("set ") + each.scope + " stream"); });
        // Stays at -1 if no end signal comes in time, so a missing end cannot pass for the result
        // 0.
        int32_t result = -1;
        const Strings lines = output.RunAndCollect([&] {
            Cosy::startList("5", 0, new CosyEndSignal(), 0);
            if (SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(WAIT_UNTIL_BOUND_MS))
                result = end->getResult();
        });
        // Without this the first scope would still be on in the second case, and its lines would
        // mix with those of the other kind.
        output.Run([&] { TraceServer::ExecuteCommand(std::string("clear ") + each.scope + " all"); });
        EXPECT_EQ(0, result);
        EXPECT_EQ(each.lines, lines);
    }
}

TEST_F(CosyListRunTest, AListSendsItsInstructionsAsItsOwnControllerAndUnderAStampAsPartOfTheAnalysis)
{
    Define("5", {"IPAR 5,'~HOLD'"});
    for (const int32_t stamp : {0, 3})
        EXPECT_EQ(0, StartResult("5", stamp, [&] {
                      // The holder counts over both runs, so the run with stamp 3 waits for the
                      // second instruction.
                      ASSERT_TRUE(WaitUntil([&] { return holder->received == (stamp == 0 ? 1 : 2); }));
                      holder->Release();
                  }));
    EXPECT_EQ((Strings{"80041213 internal", "80041213 analysis"}), holder->Senders());
}

TEST_F(CosyListRunTest, AReplyWithoutAcknowledgeIsReportedAndTheListGoesOn)
{
    // Neither a refusing reply nor an error ends the list: both runs give 0, with one V305 for
    // each instruction. Only the run with stamp 9 adds E321:13, made from the error 321 and the
    // parameter 13 of the second instruction.
    Define("7", {"IPAR 7,'~FORCE:REPLY \"RE\",12'", "IPAR 7,'~FORCE:ERROR 13,321'"});
    EXPECT_EQ(0, StartResult("7", 0));
    EXPECT_EQ((Outputs{{}, {"V305:7", "V305:7"}}), cosyBlock->Sent());
    cosyBlock->Clear();
    EXPECT_EQ(0, StartResult("7", 9));
    EXPECT_EQ((Outputs{{1}, {"V305:7", "V305:7", "E321:13"}}), cosyBlock->Sent())
        << "under a stamp the reply's own error event follows";
    Strings rows;
    RunInBlock(block, [&] { EXPECT_NE(nullptr, InstructionElmt::findDiagBuffer()); });
    rows = diag->entries("IERR");
    // The header and two rows from each of the two runs; the rows are entered with and without a
    // stamp.
    ASSERT_EQ(5u, rows.size());
    EXPECT_EQ("Reply code / Instruction", rows[0]);
    EXPECT_EQ("RE 12 / COSY:IPAR 7,'~FORCE:REPLY \"RE\",12'", rows[1]);
}

TEST_F(CosyListRunTest, AStartedListRefusesChangesAndAnswersItsQueries)
{
    Define("5", {"IPAR 5,'~HOLD'"});
    // While the list runs, starting and deleting get 904 and changing its elements gets 910. List
    // 6 does not exist, so adding to it gets 901 instead.
    const Exchange exchanges[] = {
        {"COSY:STRT 5", "RA 00000 COSY:STRT 5"},
        {"COSY:STAT?", "RA 00000 COSY:STAT 1"},
        {"COSY:ACT? 5", "RA 00000 COSY:ACT 5,\"COSY:IPAR 5,'~HOLD'\""},
        {"COSY:STRT 5", "RE 00904 COSY:STRT 5"},
        {"COSY:DEL 5", "RE 00904 COSY:DEL 5"},
        {"COSY:NEW 5", "RE 00910 COSY:NEW 5"},
        {"COSY:IPAR 5,'~HOLD'", "RE 00910 COSY:IPAR 5,\"~HOLD\""},
        {"COSY:SYNC 5,401", "RE 00910 COSY:SYNC 5,401"},
        {"COSY:IPAR 6,'~HOLD'", "RE 00901 COSY:IPAR 6,\"~HOLD\""},
        {"COSY:STOP 5", "RA 00000 COSY:STOP 5"},
        {"COSY:STAT?", "RA 00000 COSY:STAT 0"},
    };
    for (const Exchange& exchange : exchanges)
        EXPECT_EQ(exchange.answer, Ask(exchange.line)) << exchange.line;
    holder->Release();
}
}  // namespace

namespace
{
TEST_F(CosyListRunTest, AListStoppedBeforeItsEndReportsANonZeroResult)
{
    Define("5", {"IPAR 5,'~HOLD'"});
    // Stopping is no error of the list: the result is 1, but no event is sent.
    EXPECT_EQ(1, StartResult("5", 0, [&] {
                  ASSERT_TRUE(HolderReceived(1));
                  Cosy::stopList("5");
              }));
    holder->Release();
    EXPECT_EQ((Outputs{{}, {}}), cosyBlock->Sent());
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    // This second start is refused while the list started by command runs on, and unlike the stop
    // it does send an event.
    EXPECT_EQ(CosyManager::REPLY_RUNNING, StartResult("5", 0)) << "a module's start meets the list running";
    EXPECT_EQ((Outputs{{1}, {"E302:0"}}), cosyBlock->Sent());
    holder->Release();
}

TEST_F(CosyListRunTest, ResetAnswersOnceEveryListHasStopped)
{
    EXPECT_EQ("RA 00000 COSY:RSET", Ask("COSY:RSET")) << "no list: at once";
    Define("5", {"IPAR 5,'~HOLD'"});
    Define("6", {"IPAR 6,'~HOLD'"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_TRUE(HolderReceived(1));
    EXPECT_EQ("RA 00000 COSY:RSET", Ask("COSY:RSET"));
    // Asked once, without polling: the reset must not be answered before list 5 has stopped, or
    // this could still read 1.
    EXPECT_EQ("RA 00000 COSY:STAT 0", Ask("COSY:STAT?"));
    holder->Release();
}

TEST_F(CosyListRunTest, TheAbortEndStopsOnlyTheListsOfTheAnalysisAndWaitsForThem)
{
    Define("5", {"IPAR 5,'~HOLD'"});
    Define("6", {"IPAR 6,'~HOLD'"});
    int32_t manager = 0;
    bool abortEndBack = false;
    RunInBlock(block, [&] {
        manager = Cosy::getManagerPid();
        // The last argument is the stamp: list 5 belongs to an analysis with 4, list 6 with 0 does
        // not.
        Cosy::startList("5", 0, nullptr, 4);
        Cosy::startList("6", 0, nullptr, 0);
    });
    // Both lists must be at their '~HOLD' before the abort begins, so that there is a running list
    // to stop and one to spare.
    ASSERT_TRUE(HolderReceived(2));
    RunInBlock(block, [&] {
        OSUtil::Send(new AbortBegin(), manager);
        (new AbortEnd())->Send(manager);
        abortEndBack = ReceiveSignal<AbortEnd>(WAIT_UNTIL_BOUND_MS) != nullptr;
    });
    EXPECT_TRUE(abortEndBack) << "the abort end is finalised once list 5 has stopped";
    EXPECT_EQ("RE 00919 COSY:STRT 5", Ask("COSY:STRT 5")) << "no start while the abort runs";
    EXPECT_EQ("RA 00000 COSY:STAT 1", Ask("COSY:STAT?")) << "list 6 runs on";
    RunInBlock(block, [&] { OSUtil::Send(new AbortDone(), manager); });
    // AbortDone is not answered, so the start is tried until the manager has taken the signal; a
    // refused try changes nothing.
    EXPECT_TRUE(WaitUntil([&] { return Ask("COSY:STRT 5") == "RA 00000 COSY:STRT 5"; }));
    holder->Release();
}

TEST_F(CosyListRunTest, AStartForTestsEndsWithEventF300CarryingTheResult)
{
    Define("5", {"IPAR 5,'~FORCE:REPLY \"RA\",0'"});
    EXPECT_EQ("RA 00000 ~COSY:STARTLIST 5", Ask("~COSY:STARTLIST 5"));
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{}, {"F300:0"}}); }));
    cosyBlock->Clear();
    // The command is accepted even for an unknown list; the refusal shows only in the events, with
    // 901 as the result in F300.
    EXPECT_EQ("RA 00000 ~COSY:STARTLIST 8", Ask("~COSY:STARTLIST 8"));
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{1}, {"E301:8", "F300:901"}}); }));
}

TEST_F(CosyListRunTest, ADelayedTestAnswerComesAtOnceWhileTheWaitHoldsItsCompletionSync)
{
    // The core's interrupts stay closed: the wait never ticks.
    ASSERT_FALSE(core->InterruptsOpen());
    // The third element is reached only after the first two have their replies. So the delay of
    // the first holds back just its sync 80050, while 80051, without a delay, is there at once.
    Define("5", {"IPAR 5,'~FORCE:REPLY \"RA\",0,1',80050", "IPAR 5,'~FORCE:REPLY \"RA\",0',80051", "IPAR 5,'~HOLD'"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_TRUE(HolderReceived(1)) << "both answers came back";
    EXPECT_FALSE(HasSync(80050)) << "the wait holds the completion sync";
    EXPECT_TRUE(HasSync(80051));
    holder->Release();
}

TEST_F(CosyListRunTest, AListWaitsForTheDelayedCompletionSyncOfItsSequentialInstruction)
{
    // With the interrupts open the wait can tick and run out. ISEQ needs the completion sync to go
    // on, so the '~HOLD' behind it would otherwise never be sent.
    RunInBlock(block, [&] { core->SetInterruptsOpen(true); });
    Define("5", {"ISEQ 5,'~FORCE:REPLY \"RA\",0,1'", "IPAR 5,'~HOLD'"});
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    EXPECT_TRUE(HolderReceived(1)) << "the list goes on once the wait has sent the sync";
    holder->Release();
}

TEST_F(CosyListRunTest, TheTestStopEndsAListStartedForTestsWithANonZeroResult)
{
    Define("5", {"IPAR 5,'~HOLD'"});
    EXPECT_EQ("RA 00000 ~COSY:STARTLIST 5", Ask("~COSY:STARTLIST 5"));
    ASSERT_TRUE(HolderReceived(1));
    EXPECT_EQ("RA 00000 ~COSY:STOPLIST 5", Ask("~COSY:STOPLIST 5"));
    // A stop by this command still produces F300, with 1 in place of the 0 of a completed list.
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{}, {"F300:1"}}); }));
    EXPECT_EQ("RA 00000 ~COSY:STOPLIST 6", Ask("~COSY:STOPLIST 6")) << "an unknown list is left alone";
    holder->Release();
}
}  // namespace
