/*
 * Builds small lists through COSY command lines, starts them and checks what comes back: reply
 * codes, results, dumps, events, indicator posts, and the rows which the lists enter into a
 * diagnostic buffer. Define creates a list, and StartResult starts it and yields its result,
 * running an optional action while the list is under way. Lists run beside the test's thread, so a
 * test that needs one at a known point parks it on '~HOLD', waits for HolderReceived and later
 * calls Release. The main fixture adds a process that answers the pushes and pops of the lists; a
 * second fixture leaves it out.
 */
#include "ChildListSignals.h"
#include "CosyManager.h"
#include "CosyTestSupport.h"
#include "FileSystemForcedLines.h"
#include "IndicatorRecorder.h"
#include "PopSignal.h"

#include <cstdio>

namespace
{
// Stands in for the block's parameter handler: it records the contexts pushed and popped
// ("PUSH 5 TTX") and answers them.
class ContextRecorder : public AppProcess
{
public:
    ContextRecorder() : AppProcess("ParameterHandler", 20, 8000, 0) {}
    // Waits without limit for the end of the process, since its signal handler uses the mutex and
    // the strings that are destroyed right after this body.
    ~ContextRecorder() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        // A pop passes this cast as well, so the cast to PopSignal below is what tells the two
        // apart.
        if (auto* context = signalCast<PushSignal>(signal))
        {
            // A pop names the command unit of the lists, to which the handler reports what it changes.
            char cuId[16];
            // The unit is written in hex with its own leading blank, so a pop with an empty list
            // shows two blanks in a row: "POP 5  80041213". A blank, eight digits and the
            // terminator need 10 of the 16 bytes.
            std::snprintf(cuId, sizeof cuId, " %x", static_cast<unsigned>(context->getCuId()));
            const bool push = signalCast<PopSignal>(signal) == nullptr;
            add((push ? "PUSH " : "POP ") + context->getSource() + " " + context->getList() + (push ? "" : cuId));
            // The request is recorded before the signal goes back, so whoever has the answer can
            // rely on finding the request in Requests().
            context->ReturnToSender();
        }
        else
            handleSystemSignal(signal);
    }
    Strings Requests()
    {
        // The handler adds requests in the recorder's own process while the test reads them, so
        // both sides lock, and the caller gets a copy.
        std::lock_guard<std::mutex> guard(mutex);
        return requests;
    }

private:
    void add(const std::string& request)
    {
        std::lock_guard<std::mutex> guard(mutex);
        requests.push_back(request);
    }

    std::mutex mutex;
    Strings requests;
};

class CosyControlFlowTest : public CosyListTest
{
protected:
    void MakeProcesses() override
    {
        // The recorder starts after the processes of the base and ends before them, so they are
        // there for as long as it runs.
        CosyListTest::MakeProcesses();
        contexts = std::make_unique<ContextRecorder>();
        contexts->Start();
    }
    void EndProcesses() override
    {
        contexts.reset();
        CosyListTest::EndProcesses();
    }

    // The rows the lists entered into "COSY_SD" since the last call, without the header.
    Strings TakeSequence()
    {
        Strings rows = diag->entries("COSY_SD");
        // The buffer hands out all its rows each time, so those already taken are cut off the
        // front. With seen at 1 and three rows in the buffer, two are returned and seen becomes 3.
        // The buffer must still hold every row counted in seen, or the erase would run past the
        // end.
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(seen));
        // Counted after the erase, so only the new rows are added.
        seen += rows.size();
        return rows;
    }
    // The rows since the last call once there are at least count of them (bounded wait), for rows of a
    // list that runs beside the test's thread.
    Strings TakeSequenceOf(size_t count)
    {
        // TakeSequence hands out each row once, so the rows of the separate polls have to be
        // gathered here. The result can hold more than count rows, or fewer when the wait runs
        // out; the caller's comparison then fails.
        Strings rows;
        (void)WaitUntil([&] {
            Strings more = TakeSequence();
            rows.insert(rows.end(), more.begin(), more.end());
            return rows.size() >= count;
        });
        return rows;
    }
    // The reply code of an element line.
    std::string Code(const std::string& line)
    {
        // Eight characters cover the kind and the five-digit number, as in "RE 00915"; the echoed
        // command behind them is dropped.
        return Ask("COSY:" + line).substr(0, 8);
    }

    std::unique_ptr<ContextRecorder> contexts;
    // Rows of "COSY_SD" already taken; it starts at 1 to pass over the header row.
    size_t seen = 1;
};

// All lines but the last must be accepted; lastCode is the reply to the last one. The lines must
// not be empty, because the test reads back().
struct LinkCase
{
    Strings lines;
    const char* lastCode;
};

TEST_F(CosyControlFlowTest, BlockElementsWithoutTheirOpeningElementAreRefused)
{
    // A closing element has to match the innermost open block: in REPT, IF, ERPT the IF is still
    // open, so ERPT gets 917 although a REPT exists. Likewise a POP inside an IF does not see the
    // PUSH before it, but does once FI has closed the IF. POP does not use up its PUSH, so a
    // second POP is accepted too.
    const LinkCase cases[] = {
        {{"ELSE 5"}, "RE 00915"},
        {{"FI 5"}, "RE 00916"},
        {{"ERPT 5"}, "RE 00917"},
        {{"POP 5"}, "RE 00918"},
        {{"IF 5,1", "ELSE 5", "ELSE 5"}, "RE 00915"},
        {{"IF 5,1", "FI 5", "FI 5"}, "RE 00916"},
        {{"REPT 5,2", "IF 5,1", "ERPT 5"}, "RE 00917"},
        {{"IF 5,1", "ERPT 5"}, "RE 00917"},
        {{"REPT 5,2", "ELSE 5"}, "RE 00915"},
        {{"PUSH 5,'*'", "IF 5,1", "POP 5"}, "RE 00918"},
        {{"PUSH 5,'*'", "IF 5,1", "FI 5", "POP 5", "POP 5"}, "RA 00000"},
        {{"IFN 5,1", "ELSE 5", "FI 5"}, "RA 00000"},
    };
    for (const LinkCase& each : cases)
    {
        // Each case needs an empty list 5; a block left open by the case before would change which
        // elements are accepted.
        ASSERT_EQ("RA 00000 COSY:NEW 5", Ask("COSY:NEW 5"));
        for (size_t index = 0; index + 1 < each.lines.size(); ++index)
            ASSERT_EQ("RA 00000", Code(each.lines[index])) << each.lines[index];
        EXPECT_EQ(each.lastCode, Code(each.lines.back())) << each.lines.back();
    }
}

TEST_F(CosyControlFlowTest, AListWithAnOpenBlockDoesNotStartUntilTheBlockIsClosed)
{
    // Two blocks are open here. FI closes only the inner IF, so the start is still refused with
    // 914 until ERPT closes the REPT as well.
    Define("5", {"REPT 5,1", "IF 5,1"});
    EXPECT_EQ("RE 00914 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_EQ("RA 00000", Code("FI 5"));
    EXPECT_EQ("RE 00914 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_EQ("RA 00000", Code("ERPT 5"));
    EXPECT_EQ(0, StartResult("5", 0));
    EXPECT_EQ(901, StartResult("8", 0)) << "unknown";
}

TEST_F(CosyControlFlowTest, TheDumpShowsTheLinksAndTheNestingOfTheBlocks)
{
    // The links lead behind the partner element: the IF at 2 goes to 5, just after the ELSE at 4,
    // the ELSE goes to 8, just after the FI at 7, and the REPT has its end at 9, after the ERPT at
    // 8. ERPT leads back to 1. The dots count the open blocks, including the one a line itself
    // opens or closes; PUSH and POP add none.
    Define("5", {"REPT 5,2", "IF 5,401", "REM 5,'a'", "ELSE 5", "PUSH 5,'*'", "POP 5", "FI 5", "ERPT 5"});
    FileSystemForcedLines forced;
    EXPECT_EQ("RA 00000 COSY:DUMP 5", Ask("COSY:DUMP 5"));
    EXPECT_EQ((Strings{"----\n"
                       "COSY-List[5]'READY', cnsmrId=17C0, anaStmp=0, runID=0\n"
                       "child(s) none\n"
                       "stack empty\n"
                       "COSY:~ERR 5 : self=0, next=0\n"
                       ".COSY:REPT 5,2 : self=1, next=2, end=9\n"
                       "..COSY:IF 5,401 : self=2, next=3, else=5\n"
                       "..COSY:REM 5,'a' : self=3, next=4\n"
                       "..COSY:ELSE 5 : self=4, next=8, if=2\n"
                       "..COSY:PUSH 5,'*' : self=5, next=6\n"
                       "..COSY:POP 5 : self=6, next=7\n"
                       "..COSY:FI 5 : self=7, next=8\n"
                       ".COSY:ERPT 5 : self=8, next=1\n"
                       "COSY:~END 5 : self=9, next=1, endSync=0, endSignal=0x0\n"}),
              forced.Get());
}

// One opening element, whether sync 402 is there when the list starts, and the text of the branch
// that must run.
struct BranchCase
{
    const char* opening;
    bool syncThere;
    const char* taken;
};

TEST_F(CosyControlFlowTest, IfAndIfnBranchOnWhetherOneOfTheirSyncsIsThere)
{
    const BranchCase cases[] = {
        {"IF 5,401,402", true, "then"},
        {"IF 5,401,402", false, "else"},
        {"IFN 5,401,402", true, "else"},
        {"IFN 5,401,402", false, "then"},
    };
    for (const BranchCase& each : cases)
    {
        Define("5", {each.opening, "TRC 5,'then'", "ELSE 5", "TRC 5,'else'", "FI 5", "TRC 5,'end'"});
        // Only 402 is ever sent, never 401, so the cases with the sync show that one of the two is
        // enough. CLR0 takes away what an earlier case sent.
        EXPECT_EQ(0, Ask(each.syncThere ? "COSY:SND 402" : "COSY:CLR0 402").find("RA 00000"));
        EXPECT_EQ(0, StartResult("5", 0)) << each.opening;
        // The row 'end' shows that both branches meet again behind FI, and the exact comparison
        // that the other branch was not run.
        EXPECT_EQ((Strings{std::string("COSY:TRC 5,'") + each.taken + "'", "COSY:TRC 5,'end'"}), TakeSequence())
            << each.opening << (each.syncThere ? " with the sync" : " without it");
    }
    Define("6", {"IF 6,403", "TRC 6,'then'", "FI 6"});
    EXPECT_EQ(0, StartResult("6", 0));
    EXPECT_EQ((Strings{}), TakeSequence()) << "without ELSE the IF skips behind its FI";
    // The second start shows that the skipped IF is ready for use again.
    EXPECT_EQ(0, StartResult("6", 0));
}

// The passes are the number of 'pass' rows that a single run of the list must leave.
struct RepeatCase
{
    Strings lines;
    size_t passes;
};

TEST_F(CosyControlFlowTest, ARepeatRunsItsBlockAsOftenAsItsCountAgainAtEveryArrival)
{
    // Nested counts multiply, 2 times 3 giving 6, which holds only if the inner REPT counts afresh
    // on each arrival. A count of 0 skips the block, and an empty block still leads on to the
    // element behind it, which runs once.
    const RepeatCase cases[] = {
        {{"REPT 5,3", "TRC 5,'pass'", "ERPT 5"}, 3},
        {{"REPT 5,0", "TRC 5,'pass'", "ERPT 5"}, 0},
        {{"REPT 5,2", "REPT 5,3", "TRC 5,'pass'", "ERPT 5", "ERPT 5"}, 6},
        {{"REPT 5,4", "IFN 5,404", "TRC 5,'pass'", "FI 5", "ERPT 5"}, 4},
        {{"REPT 5,2", "ERPT 5", "TRC 5,'pass'"}, 1},
    };
    for (const RepeatCase& each : cases)
    {
        Define("5", each.lines);
        // The second run gives the same number of rows, so a count used up in the first run is not
        // carried over.
        for (int run = 0; run < 2; ++run)
        {
            EXPECT_EQ(0, StartResult("5", 0));
            EXPECT_EQ(Strings(each.passes, "COSY:TRC 5,'pass'"), TakeSequence()) << each.lines.front();
        }
    }
}

TEST_F(CosyControlFlowTest, RunStartsAChildAndTheParentsEndWaitsForIt)
{
    Define("6", {"IPAR 6,'~HOLD'", "TRC 6,'child'"});
    Define("5", {"RUN 5,6", "TRC 5,'parent'"});
    EXPECT_EQ(0, StartResult("5", 0, [&] {
                  ASSERT_TRUE(HolderReceived(1));
                  // The child answers its parent and runs on at once: its command can come before the
                  // parent has taken the answer that makes it its child.
                  EXPECT_TRUE(WaitUntil([&] { return Ask("~COSY:CHILD? 5") == "RA 00000 ~COSY:CHILD 5,\"6\""; }));
                  // Both lists count as started: the parent has nothing left to do after its TRC,
                  // yet stays started while the child is held.
                  EXPECT_EQ("RA 00000 COSY:STAT 2", Ask("COSY:STAT?"));
                  EXPECT_EQ((Strings{"COSY:TRC 5,'parent'"}), TakeSequenceOf(1)) << "RUN goes on at once";
                  holder->Release();
              }));
    // No wait is needed here: the parent's end waited for the child, so the child's row was
    // entered before the result came back.
    EXPECT_EQ((Strings{"COSY:TRC 6,'child'"}), TakeSequence());
    EXPECT_EQ("RA 00000 ~COSY:CHILD 5,\"none\"", Ask("~COSY:CHILD? 5"));
    EXPECT_EQ("RE 00901 ~COSY:CHILD 9", Ask("~COSY:CHILD? 9"));
}

TEST_F(CosyControlFlowTest, CallWaitsForTheEndOfItsChild)
{
    Define("6", {"IPAR 6,'~HOLD'", "TRC 6,'child'"});
    Define("5", {"CALL 5,6", "TRC 5,'after'"});
    EXPECT_EQ(0, StartResult("5", 0, [&] {
                  ASSERT_TRUE(HolderReceived(1));
                  // The child is known to be held at this point, so a parent that did not wait
                  // could already have entered its row.
                  EXPECT_EQ((Strings{}), TakeSequence()) << "the parent waits at the CALL";
                  holder->Release();
              }));
    EXPECT_EQ((Strings{"COSY:TRC 6,'child'", "COSY:TRC 5,'after'"}), TakeSequence());
    EXPECT_EQ(0, StartResult("5", 0, [&] {
                  // The holder counts on over the runs, so the second run's instruction is number
                  // 2.
                  ASSERT_TRUE(HolderReceived(2));
                  holder->Release();
              })) << "again, with the private sync of the parent's next run";
}

TEST_F(CosyControlFlowTest, ACallWhoseChildStopsBeforeItsEndAbortsTheParent)
{
    Define("6", {"IPAR 6,'~HOLD'"});
    Define("5", {"CALL 5,6", "TRC 5,'after'"});
    // The child is stopped while the CALL waits for it. The parent then ends with 1 and never
    // reaches its TRC.
    EXPECT_EQ(1, StartResult("5", 0, [&] {
                  ASSERT_TRUE(HolderReceived(1));
                  EXPECT_EQ("RA 00000 COSY:STOP 6", Ask("COSY:STOP 6"));
              }));
    EXPECT_EQ((Strings{}), TakeSequence());
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{1}, {"E399:0"}}); }))
        << "the abort's event follows the halt";
    holder->Release();
}

TEST_F(CosyControlFlowTest, AChildThatCannotStartAbortsTheParentWithTheRefusal)
{
    Define("6", {"IPAR 6,'~HOLD'"});
    Define("5", {"RUN 5,9", "TRC 5,'after'"});
    Define("7", {"CALL 7,6"});
    // The parent's result is the code of the refused start, 901 for an unknown list, not the plain
    // 1 of a list that was halted.
    EXPECT_EQ(901, StartResult("5", 0));
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{1, 1}, {"E301:9", "E399:0"}}); }));
    cosyBlock->Clear();
    EXPECT_EQ("RA 00000 COSY:STRT 6", Ask("COSY:STRT 6"));
    // List 6 has to be held before list 7 calls it; otherwise it could have ended, and the CALL
    // would succeed instead of getting 904.
    ASSERT_TRUE(HolderReceived(1));
    EXPECT_EQ(904, StartResult("7", 0)) << "the child runs already";
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{1, 1}, {"E302:0", "E399:0"}}); }));
    EXPECT_EQ((Strings{}), TakeSequence());
    holder->Release();
}

TEST_F(CosyControlFlowTest, TheDumpOfARunningListShowsItsElementAndStackAndAnUnknownListIsSaidSo)
{
    // The stack is dumped from its oldest entry down to its newest, which has number 0: A was
    // pushed first and stands at 1, B at 0.
    Define("405", {"PUSH 405,'A'", "PUSH 405,'B'", "IPAR 405,'~HOLD'"});
    EXPECT_EQ("RA 00000 COSY:STRT 405", Ask("COSY:STRT 405"));
    ASSERT_TRUE(HolderReceived(1));
    FileSystemForcedLines forced;
    EXPECT_EQ("RA 00000 COSY:DUMP 405", Ask("COSY:DUMP 405"));
    EXPECT_EQ("RE 00901 COSY:DUMP 406", Ask("COSY:DUMP 406"));
    EXPECT_EQ((Strings{"----\n"
                       "COSY-List[405]'STARTED', cnsmrId=D995, anaStmp=0, runID=1 'COSY:IPAR 405,'~HOLD'' \n"
                       "child(s) none\n"
                       "1:A\n"
                       "0:B\n"
                       "COSY:~ERR 405 : self=0, next=0\n"
                       "COSY:PUSH 405,'A' : self=1, next=2\n"
                       "COSY:PUSH 405,'B' : self=2, next=3\n"
                       "COSY:IPAR 405,'~HOLD' : self=3, next=4\n"
                       "COSY:~END 405 : self=4, next=1, endSync=0, endSignal=0x0\n",
                       ":( Unknown List"}),
              forced.Get());
    holder->Release();
}

TEST_F(CosyControlFlowTest, ListsWhoseNamesShareTheirChecksumConsumeEachOccurrenceOfASyncOnce)
{
    // "405" and "800" have the same CRC-16.
    Define("405", {"SYNC 405,410", "SYNC 405,410,80041"});
    // List 405 uses up the only 410 at its first SYNC, so its second can end only by 80041. List
    // 800 must still find that same 410; were the lists told apart by checksum alone, it would
    // wait in vain.
    Define("800", {"SYNC 800,410"});
    EXPECT_EQ("RA 00000 COSY:SND 410", Ask("COSY:SND 410"));
    EXPECT_EQ(0, StartResult("405", 0, [&] {
        // Asking for the active element makes sure that the list has reached its second SYNC
        // before 80041 is sent.
        EXPECT_TRUE(WaitUntil([&] { return Ask("COSY:ACT? 405") == "RA 00000 COSY:ACT 405,\"COSY:SYNC 405,410,80041\""; }));
        EXPECT_EQ("RA 00000 COSY:SND 80041", Ask("COSY:SND 80041"));
    })) << "the second wait of list 405 ends at 80041";
    EXPECT_EQ(0, StartResult("800", 0)) << "list 800 has not consumed the occurrence";
}

TEST_F(CosyControlFlowTest, PushAndPopReachTheParameterHandlerThroughTheListsStack)
{
    // Two pushes and three pops: the contexts come back in reverse order, '*' before 'TTX', and
    // the third pop finds nothing left.
    Define("5", {"PUSH 5,'TTX'", "PUSH 5,'*'", "POP 5", "POP 5", "POP 5"});
    EXPECT_EQ(0, StartResult("5", 0));
    EXPECT_EQ((Strings{"PUSH 5 TTX", "PUSH 5 *", "POP 5 * 80041213", "POP 5 TTX 80041213", "POP 5  80041213"}),
              contexts->Requests())
        << "a POP on an empty stack sends an empty list";
}

TEST_F(CosyControlFlowTest, LedElementsSwitchTheHostIndicators)
{
    IndicatorRecorder indicators;
    // Not LED 4: the Parser blinks it every 15 instructions of the program, its count going on from test
    // to test; its posts are left out.
    Define("5", {"~LED 5,1,1", "~LED 5,9,0", "~LED 5,5,1", "~LED 5,10,2", "~LED 5,2,7"});
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(0, StartResult("5", 0));
    // The element's number is not the indicator's: 9 switches LED5 and 10 switches STARTED, while
    // 5 switches nothing and posts nothing. The values 2 and 7 both toggle, starting with on.
    const std::vector<std::pair<HostIndicator, int32_t>> once = {
        {HostIndicator::LED1, 1}, {HostIndicator::LED5, 0}, {HostIndicator::STARTED, 1}, {HostIndicator::LED2, 1}};
    auto posts = IndicatorRecorder::Posts();
    std::erase_if(posts, [](const auto& post) { return post.first == HostIndicator::LED4; });
    // Three runs with four posts each. It is an ASSERT because the next check reads the first four
    // posts.
    ASSERT_EQ(12u, posts.size());
    EXPECT_EQ(once, std::vector(posts.begin(), posts.begin() + 4)) << "LED 5 is none";
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), IndicatorRecorder::PostsOf(HostIndicator::STARTED))
        << "LED 10 toggles: on, off, on";
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), IndicatorRecorder::PostsOf(HostIndicator::LED2));
}

TEST_F(CosyControlFlowTest, TraceAndRemarkElements)
{
    Define("7", {"TRC 7,'abc'", "REM 7,'nothing to see'", "TRC 7,'rinse'"});
    EXPECT_EQ(0, StartResult("7", 0));
    // TRC enters its whole command line, and REM leaves no row.
    EXPECT_EQ((Strings{"COSY:TRC 7,'abc'", "COSY:TRC 7,'rinse'"}), TakeSequence());
}

TEST_F(CosyControlFlowTest, TheManagerTellsWhetherAListExistsAndIsStopped)
{
    Define("5", {"IPAR 5,'~HOLD'"});
    Define("6", {});
    // The text begins alike for the running list 5 and the missing list 9, so only the code tells
    // them apart: 904 against 901.
    const std::pair<const char*, const char*> cases[] = {
        {"6", "exist and stopped, list PID=0x"},
        {"5", "unknown and stopped, list PID=0x0"},
        {"9", "unknown and stopped, list PID=0x0"},
    };
    EXPECT_EQ("RA 00000 COSY:STRT 5", Ask("COSY:STRT 5"));
    ASSERT_TRUE(HolderReceived(1));
    // Matched to the cases by index, so both arrays have to be changed together.
    const int32_t codes[] = {0, 904, 901};
    for (size_t index = 0; index < 3; ++index)
    {
        // The answer goes back to the sending process, so sending and receiving both have to
        // happen in the block. A failed ASSERT leaves only this function, and the loop goes on
        // with the next list.
        RunInBlock(block, [&] {
            OSUtil::Send(new CheckExistAndStoppedSig(cases[index].first), Cosy::getManagerPid());
            SignalHandle<CheckExistAndStoppedSig> answer = ReceiveSignal<CheckExistAndStoppedSig>(WAIT_UNTIL_BOUND_MS);
            ASSERT_NE(nullptr, answer);
            EXPECT_EQ(codes[index], answer->getResult());
            // Only the beginning is compared, since the PID of an existing list differs from run
            // to run.
            EXPECT_EQ(0, answer->text().find(std::string("CheckExistAndStopped : '") + cases[index].first + "', " +
                                             cases[index].second))
                << answer->text();
        });
    }
    holder->Release();
}
}  // namespace

namespace
{
// Keeps the processes of the base as they are, so no ContextRecorder is there to answer a push.
class CosyContextWithoutHandlerTest : public CosyListTest
{
};

TEST_F(CosyContextWithoutHandlerTest, APushWithoutAParameterHandlerFailsTheListInsteadOfWaiting)
{
    Define("5", {"PUSH 5,'STPT'", "TRC 5,'after'"});
    // The list gets its result, 1, although nobody returns the context; a list that waited for the
    // answer would never end.
    EXPECT_EQ(1, StartResult("5", 0));
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent() == (Outputs{{1}, {"E399:0"}}); }));
}
}  // namespace
