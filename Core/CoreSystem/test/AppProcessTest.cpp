/*
 * Exercises the default behaviour of AppProcess through AppTestProcess, which notes a signal
 * before passing it on. The first group of tests builds processes in the test block and compares
 * noted signals and trace lines for the init and deinit phases, registration, unhandled signals
 * and abort handling. The second group uses a driver and a partner process: the test body runs
 * inside the driver's signal handler and sends synchronously, while the partner decides when the
 * answer goes back. Since the processes have their own threads, the tests wait for a count, a line
 * or an event before they compare.
 */
#include "AbortSignal.h"
#include "AppTestProcess.h"
#include "Broadcast.h"
#include "CoreConfiguration.h"
#include "CoreTestBlock.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using AppProcessTest = CoreTestBlock;

// Events of a test in the order they happened, from any thread.
class EventLog
{
public:
    // Locked because the driver's thread adds events while the test's thread polls them.
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        events.clear();
    }
    // Hands out a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }

private:
    std::mutex mutex;
    std::vector<std::string> events;
};

// Makes the driver run the current body. Other values sent to the driver are logged, so a payload
// must not use this number.
constexpr int32_t RUN_BODY = 1000;
// Tells the partner to give back the signal it has kept; it must differ from the payload values
// the partner is to keep.
constexpr int32_t RELEASE = 1001;
}  // namespace

TEST_F(AppProcessTest, PhasesPassTheDefaultHandlersWithTheirTraceLinesAndDeInitIsNotedFirst)
{
    TraceOn("AppProcessInitSig");
    TraceOn("AppProcessDeInitSig");
    std::vector<HandledSignal> handled;
    InBlock([&] {
        auto* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        // A process looks for the init signal while it is constructed. It is therefore set just
        // before the process is made and removed right after, so that no later process registers
        // with it.
        AppProcess::SetInitSignal(init);
        AppTestProcess process("Only");
        AppProcess::SetInitSignal(nullptr);
        process.Start();
        runInitPhase(1, init);
        auto* deInit = new DeInitSignal(OSUtil::GetCurrentBlock(), 0);
        // Takes over the pids registered for the init phase; this is how the deinit phase knows
        // which process to reach.
        deInit->copyPids(init);
        runDeInitPhase(2, deInit);
        // Copied here because the process ends with this lambda.
        handled = process.Handled();
        // Both signals still belong to the test after their phases, so it frees them itself.
        init->free();
        deInit->free();
    });
    ASSERT_EQ(2u, handled.size());
    EXPECT_EQ("InitSignal", handled[0].className);
    EXPECT_FALSE(handled[0].deInitSeen);
    EXPECT_EQ("DeInitSignal", handled[1].className);
    // The flag is read on entry to sigHandler, so true means AppProcess noted the deinit before it
    // called the handler.
    EXPECT_TRUE(handled[1].deInitSeen);
    // Fetches all lines and filters them here, because two queries by prefix would lose the order
    // between the AppProcess and DeInit lines.
    const std::vector<std::string> lines = Lines("");
    std::vector<std::string> processLines;
    for (const std::string& line : lines)
    {
        if (line.rfind("AppProcess: ", 0) == 0 || line.rfind("DeInit: ", 0) == 0)
            processLines.push_back(line);
    }
    EXPECT_EQ((std::vector<std::string>{"AppProcess: in default initHandler", "DeInit: 2, Only",
                                        "AppProcess: in default deInitHandler"}),
              processLines);
}

// Registration needs two things at construction: an init signal that is set, and a creating thread
// in that signal's block. "Before" lacks the first and "OtherBlock" the second, so getPid gives -1
// for both.
TEST_F(AppProcessTest, ProcessesRegisterOnlyWithTheInitSignalOfTheirBlock)
{
    InitSignal* init = nullptr;
    int32_t inBlock = 0;
    std::unique_ptr<AppTestProcess> before;
    std::unique_ptr<AppTestProcess> registered;
    InBlock([&] {
        init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        before = std::make_unique<AppTestProcess>("Before");
        AppProcess::SetInitSignal(init);
        registered = std::make_unique<AppTestProcess>("Registered");
        inBlock = registered->GetPid();
    });
    // Made by a thread of another block while the signal is still set.
    auto otherBlock = std::make_unique<AppTestProcess>("OtherBlock");
    AppProcess::SetInitSignal(nullptr);
    EXPECT_EQ(inBlock, init->getPid("Registered", true));
    EXPECT_EQ(-1, init->getPid("Before", true));
    EXPECT_EQ(-1, init->getPid("OtherBlock", true));
    init->free();
}

TEST_F(AppProcessTest, UnhandledSignalIsDeletedWithItsTraceLine)
{
    TraceOn("AppProcessDefault");
    // Taken as a baseline, so objects that are already alive do not disturb the check.
    const int alive = AppTestSig::alive;
    InBlock([&] {
        AppTestProcess process("Plain");
        process.Start();
        OSUtil::Send(new AppTestSig(3), process.GetPid());
        EXPECT_TRUE(process.WaitForCount(1));
        // WaitForCount returns once the signal is noted, which is before it is handled, so the
        // deletion needs a wait of its own.
        EXPECT_TRUE(WaitUntil([&] { return AppTestSig::alive.load() == alive; }));
    });
    EXPECT_EQ(std::vector<std::string>{"AppProcess: recv sig in defaultHandler. No handler for this signal, delete."},
              Lines("AppProcess: "));
}

// Of the flags tried, 1 joins group one, while 0 and 2 do not. A member is taken through
// registration, AbortBegin, AbortEnd, AbortDone and deregistration; without a member the broadcast
// process traces nothing but the request.
TEST_F(AppProcessTest, AbortFlagJoinsGroupOneWhileTheThreadRunsAndTheDefaultAbortHandlerFinalises)
{
    struct Case
    {
        int joinFlag;
        bool fastAbort;  // false: onThreadStart is overridden and calls prepareThread(false)
        bool member;
    };
    for (const Case& test : {Case{1, true, true}, Case{1, false, true}, Case{0, true, false}, Case{2, true, false}})
    {
        SCOPED_TRACE("joinFlag " + std::to_string(test.joinFlag) + (test.fastAbort ? " fast" : " ordinary"));
        for (const char* scope : {"Broadcast_Registration", "Broadcast_RequestAbort", "Broadcast_GroupRequest",
                                  "Broadcast_GroupCollectEnd", "Broadcast_GroupDone", "AppProcessAbort"})
            TraceOn(scope);
        // Ownership checks on, as in the static core.
        PanicRecorder panics;
        std::unique_ptr<CoreConfiguration> configuration;
        std::unique_ptr<Broadcast> broadcast;
        std::unique_ptr<AppTestProcess> process;
        int32_t requester = 0;
        InBlock([&] {
            configuration = std::make_unique<CoreConfiguration>("StaticCore");
            broadcast = std::make_unique<Broadcast>();
            broadcast->Start();
            process = std::make_unique<AppTestProcess>("Member", test.joinFlag, test.fastAbort);
            process->Start();
        });
        // Kept as text because the process is gone by the time the expected lines are put
        // together.
        const std::string pid = HexOf(process->GetPid());
        const std::string reg = "BRDC: recv BroadcastRegistration REG from " + pid + " for group=1";
        if (test.member)
        {
            // The registration comes from the member's own thread. A request that overtook it
            // would find no group, and no AbortBegin would go out.
            ASSERT_TRUE(WaitForLine(reg));
        }
        InBlock([&] {
            // The trace names the process that sent the request, not the 0x42 passed as requester;
            // that value reaches the member inside AbortBegin and AbortEnd.
            requester = OSUtil::GetCurrentPid();
            process->requestAbort(7, 0x42);
        });
        ASSERT_TRUE(WaitForLine("BRDC: recv AbortRequest (request by " + HexOf(requester) + ", reason=7)"));
        if (test.member)
        {
            ASSERT_TRUE(process->WaitForCount(3));
            const std::vector<HandledSignal> handled = process->Handled();
            EXPECT_EQ((std::vector<std::string>{"AbortBegin", "AbortEnd", "AbortDone"}), process->HandledNames());
            // Covers AbortBegin and AbortEnd. AbortDone does not pass the reason on, so it is
            // checked for 0 separately.
            for (size_t index : {0, 1})
            {
                EXPECT_EQ(7u, handled[index].reason);
                EXPECT_EQ(0x42, handled[index].requester);
            }
            EXPECT_EQ(0u, handled[2].reason);
        }
        // The member ends while the broadcast process still runs, otherwise the deregistration
        // would not be received and traced.
        process.reset();
        const std::string dereg = "BRDC: recv BroadcastRegistration DEREG from " + pid + " for group=1";
        if (test.member)
        {
            ASSERT_TRUE(WaitForLine(dereg));
        }

        std::vector<std::string> expected = {"BRDC: recv AbortRequest (request by " + HexOf(requester) + ", reason=7)"};
        if (test.member)
        {
            // The way the member's thread starts decides this: the base onThreadStart() leads to a
            // fast AbortBegin, prepareThread(false) to an ordinary one. AbortEnd is sent the
            // ordinary way in both cases.
            const std::string begin = test.fastAbort ? "BRDC: send AbortBegin as FastSignal group=1 to "
                                                     : "BRDC: send AbortBegin               group=1 to ";
            // The old expected[0] is copied into the new list before the assignment replaces the
            // vector, so the request line moves to third place.
            expected = {reg,
                        "BRDC:      group (id=1) created",
                        expected[0],
                        "BRDC:      distribute AbortBegin/End signals for group=1",
                        begin + pid,
                        "BRDC: send AbortEnd                 group=1 to " + pid,
                        "BRDC:      end of distribution of AbortBegin/End signals for group=1",
                        "BRDC: recv AbortEnd   from " + pid,
                        "BRDC:      distribute AbortDone signals for group=1",
                        "BRDC: send AbortDone group=1 to " + pid,
                        "BRDC:      end of distribution of AbortDone signals for group=1",
                        dereg};
        }
        std::vector<std::string> lines = Lines("BRDC: ");
        EXPECT_EQ(expected, lines);
        InBlock([&] {
            broadcast.reset();
            configuration.reset();
        });
        // With the checks on, deleting or returning an abort signal would have left a text here,
        // so an empty list shows that the default handler used Finalize().
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }
}

// The count goes up by one with each AbortBegin, is left alone by AbortEnd, AbortRequest and a
// plain AbortSignal, and falls to 0 with AbortDone. It is already updated when sigHandler reads
// it, so the first AbortBegin shows 1.
TEST_F(AppProcessTest, DefaultAbortHandlerTracesEachPhaseAndTheCountRunsFromBeginToDone)
{
    TraceOn("AppProcessAbort");
    std::vector<HandledSignal> handled;
    InBlock([&] {
        AppTestProcess process("Counter");
        process.Start();
        // The signals go out through OSUtil::Send, which notes no sender in them, so Finalize()
        // deletes the end signals instead of returning them.
        for (AbortSignal* signal : std::initializer_list<AbortSignal*>{new AbortBegin(), new AbortBegin(), new AbortEnd(),
                                                                       new AbortRequest(), new AbortSignal(), new AbortDone(),
                                                                       new AbortEnd()})
            OSUtil::Send(signal, process.GetPid());
        EXPECT_TRUE(process.WaitForCount(7));
        handled = process.Handled();
    });
    std::vector<std::pair<std::string, int32_t>> counts;
    for (const HandledSignal& entry : handled)
        counts.emplace_back(entry.className, entry.abortCount);
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{{"AbortBegin", 1},
                                                           {"AbortBegin", 2},
                                                           {"AbortEnd", 2},
                                                           {"AbortRequest", 2},
                                                           {"AbortSignal", 2},
                                                           {"AbortDone", 0},
                                                           {"AbortEnd", 0}}),
              counts);
    // Seven signals give five lines: AbortRequest and the plain AbortSignal pass the default
    // handler without a trace line.
    EXPECT_EQ((std::vector<std::string>{"AppProcess: in default AbortHandler (BEGIN)",
                                        "AppProcess: in default AbortHandler (BEGIN)",
                                        "AppProcess: in default AbortHandler (END)",
                                        "AppProcess: in default AbortHandler (DONE)",
                                        "AppProcess: in default AbortHandler (END)"}),
              Lines("AppProcess: "));
}

TEST_F(AppProcessTest, RequestAbortInABlockWithoutBroadcastIsDropped)
{
    // Starts at a value other than 0, so the 0 checked below must come from BroadcastPid(), which
    // reports that way that the block has no broadcast process.
    int32_t found = -1;
    InBlock([&] {
        found = BroadcastPid();
        AppProcess::requestAbort(1, 2);
    });
    EXPECT_EQ(0, found);
}

// A driver process runs the test body on its own thread; a partner answers the synchronous signal.
class SynchronousSendTest : public ::testing::Test
{
protected:
    SynchronousSendTest()
    {
        driver.onSignal = [this](SigBase* signal) {
            auto* test = signalCast<AppTestSig>(signal);
            // False passes anything that is not a test signal on to the system handling.
            if (test == nullptr)
                return false;
            if (test->value == RUN_BODY)
            {
                // Runs inside the handler, so ordinary signals that arrive meanwhile stay in the
                // driver's queue until the body has returned.
                body();
                done = true;
            }
            else
            {
                log.Add("driver got " + std::to_string(test->value));
            }
            signal->free();
            return true;
        };
        partner.onSignal = [this](SigBase* signal) {
            if (signalCast<AppTestSig>(signal) == nullptr)
                return false;
            // The answer function takes over the signal and has to return, keep or free it, as
            // nothing is done with it afterwards.
            answer(signal);
            return true;
        };
        driver.Start();
        partner.Start();
    }

    // Runs body on the driver's thread and waits for its end.
    void OnDriver(std::function<void()> work)
    {
        body = std::move(work);
        // Must be cleared before the send; afterwards the driver could already have finished, and
        // its true would be overwritten.
        done = false;
        OSUtil::Send(new AppTestSig(RUN_BODY), driver.GetPid());
        ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    }

    // The members up to done are declared ahead of the two processes. They are therefore destroyed
    // after them, and the handlers can use them until both threads have ended.
    EventLog log;
    std::function<void()> body;
    std::function<void(SigBase*)> answer;
    std::atomic<bool> done{false};
    AppTestProcess driver{"SyncDriver"};
    AppTestProcess partner{"SyncPartner"};
};

TEST_F(SynchronousSendTest, AnswerComesBackAndFastSignalsAreServedOnlyWhenAsked)
{
    for (bool serveFast : {true, false})
    {
        SCOPED_TRACE(serveFast ? "serving fast signals" : "not serving fast signals");
        answer = [&](SigBase* signal) {
            const int32_t driverPid = signal->getSender();
            // Sent first but expected last: it is an ordinary signal and waits in the queue until
            // the body is done.
            OSUtil::Send(new AppTestSig(6), driverPid);
            // Its dispatch answers 1, which does not end the wait.
            OSUtil::SendFast(new AbortBegin(), driverPid);
            OSUtil::SendFast(new AppTestSig(5), driverPid);
            signal->ReturnToSender();
        };
        bool same = false;
        OnDriver([&] {
            SigBase* signal = new AppTestSig(1);
            // The call takes the pointer by reference and may change it, so the original is kept
            // to show that the very same object came back.
            SigBase* const sent = signal;
            driver.sendSynchronousSignal(signal, partner.GetPid(), serveFast, -1);
            same = signal == sent;
            log.Add("returned");
            signal->free();
        });
        EXPECT_TRUE(same);
        // Waiting for the body is not enough, because the queued signals are handled after it.
        ASSERT_TRUE(WaitUntil([&] { return log.Events().size() >= 3; }));
        // When fast signals are served, 5 is handled during the wait and thus before "returned".
        // Otherwise it stays queued until the body ends and, being fast, still comes ahead of 6.
        const std::vector<std::string> expected =
            serveFast ? std::vector<std::string>{"driver got 5", "returned", "driver got 6"}
                      : std::vector<std::string>{"returned", "driver got 5", "driver got 6"};
        EXPECT_EQ(expected, log.Events());
        log.Clear();
    }
}

// Tries a timeout of 0 and one of 20; the partner answers in neither, since it waits for RELEASE.
TEST_F(SynchronousSendTest, WithoutAnswerInTimeTheReferenceIsNullAndALateAnswerIsAnOrdinarySignal)
{
    for (int32_t timeout : {0, 20})
    {
        SCOPED_TRACE("timeout " + std::to_string(timeout));
        // Written on the partner's thread and polled on the test's thread.
        std::atomic<SigBase*> kept{nullptr};
        answer = [&](SigBase* signal) {
            if (static_cast<AppTestSig*>(signal)->value != RELEASE)
            {
                kept = signal;
                return;
            }
            signal->free();
            kept.load()->ReturnToSender();
        };
        bool nullAfterWait = false;
        OnDriver([&] {
            SigBase* signal = new AppTestSig(9);
            driver.sendSynchronousSignal(signal, partner.GetPid(), true, timeout);
            // The null tells the caller that it no longer owns the signal and must not free it.
            nullAfterWait = signal == nullptr;
        });
        EXPECT_TRUE(nullAfterWait);
        // With timeout 0 the driver can be finished before the partner has even received the
        // signal.
        ASSERT_TRUE(WaitUntil([&] { return kept.load() != nullptr; }));
        // The signal belongs to the partner now; its late answer reaches the driver's handler.
        OSUtil::Send(new AppTestSig(RELEASE), partner.GetPid());
        // The late answer still carries 9, so the driver's handler logs it like any other test
        // signal.
        EXPECT_TRUE(WaitUntil([&] { return log.Events() == std::vector<std::string>{"driver got 9"}; }));
        log.Clear();
    }
}

TEST_F(SynchronousSendTest, ALateAnswerDuringALaterWaitIsAnOrdinarySignalAndTheWaitGoesOn)
{
    PanicRecorder panics;
    SigBase* held = nullptr;  // touched on the partner's thread only
    answer = [&](SigBase* signal) {
        if (static_cast<AppTestSig*>(signal)->value == 1)
        {
            held = signal;  // answered only after the driver has given up on it
            return;
        }
        // The old signal goes back first, so it reaches the driver while that waits for signal 2.
        // The wait has to tell the two apart by object, since both are of the same class.
        held->ReturnToSender();
        held = nullptr;
        signal->ReturnToSender();
    };
    bool firstTimedOut = false;
    bool secondCameBack = false;
    OnDriver([&] {
        SigBase* first = new AppTestSig(1);
        driver.sendSynchronousSignal(first, partner.GetPid(), false, 20);
        firstTimedOut = first == nullptr;
        SigBase* second = new AppTestSig(2);
        SigBase* const sent = second;
        driver.sendSynchronousSignal(second, partner.GetPid(), false, -1);
        // Comparing the pointers shows that signal 1 was not taken for the answer to signal 2.
        secondCameBack = second == sent;
        log.Add("returned " + std::to_string(static_cast<AppTestSig*>(second)->value));
        second->free();
    });
    EXPECT_TRUE(firstTimedOut);
    EXPECT_TRUE(secondCameBack);
    // The late answer waited in the queue and reaches the handler once the body is done.
    EXPECT_TRUE(WaitUntil([&] { return log.Events().size() >= 2; }));
    // Signal 1 arrived before signal 2 but is logged after it, because it stayed queued until the
    // body had ended.
    EXPECT_EQ((std::vector<std::string>{"returned 2", "driver got 1"}), log.Events());
    EXPECT_TRUE(panics.Texts().empty());
}
