/*
 * Takes processes through creation, start, stop, signals and kill, and checks from the main thread
 * what becomes of them. A process runs the handlers of its RecordingProcess on a thread of its
 * own, so most tests let a handler raise an atomic flag just before it blocks, wait for that flag
 * and only then act. ProbeSig::alive, the process count and the main thread's queue are shared by
 * all tests: a signal left over in one test can fail a later one. Owners and flags are captured by
 * reference, so the process has to be killed before they go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <algorithm>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilFastSem.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "ProcessWait.h"
#include "SigProcessCtrl.h"

namespace
{
// Makes owner's handler free the signal and then wait without limit for an OtherSig that never comes;
// waiting turns true just before the wait, which only a kill ends.
void HandleByWaitingForOtherSig(RecordingProcess& owner, std::atomic<bool>& waiting)
{
    owner.onSignal = [&waiting](SigBase* signal) {
        // Freed before the wait because the kill ends the process inside Receive, and no statement
        // after it would run.
        signal->free();
        // The filter begins with the number of class ids that follow, here 1.
        static const int onlyOther[] = {1, static_cast<int>(OtherSig::CLASS_ID)};
        waiting = true;
        SigBase* never = OSUtil::Receive(onlyOther, -1);
        ADD_FAILURE() << "receive came back with " << never;
    };
}
}  // namespace

TEST(ProcessTest, MainThreadIsTheRegisteredProcessMainThreadOfBlock1)
{
    // 0x88888888 does not fit a positive int32_t, so the main thread's pid is negative. Code that
    // takes a negative pid for an invalid one would shut out the main thread.
    EXPECT_EQ(OSUtil::GetCurrentPid(), static_cast<int32_t>(0x88888888u));
    EXPECT_EQ(OSUtil::GetCurrentBlock(), 1);
    EXPECT_EQ(OSUtil::GetProcessName(-1), "MainThread");
    EXPECT_EQ(OSUtil::GetProcessName(OSUtil::MAIN_THREAD_PID), "MainThread");
    EXPECT_EQ(OSUtil::GetCurrentCallMode(), OSUtil::CallMode::NONE);
}

TEST(ProcessTest, ForeignThreadIsNoProcess)
{
    int32_t pid = 0;
    int32_t block = 0;
    // The join comes before the checks, so the plain integers are never read while the thread
    // writes them.
    std::thread([&] {
        pid = OSUtil::GetCurrentPid();
        block = OSUtil::GetCurrentBlock();
    }).join();
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(block, -1);
}

TEST(ProcessTest, CreatedProcessWaitsStoppedUntilStarted)
{
    RecordingProcess owner;
    int32_t block = OSUtil::CreateBlock("CreateBlock", 0, "", true);
    // The last argument leaves the process unstarted, so that its state before StartProcess can be
    // checked.
    ScopedProcess process(owner, "Created", block, false);
    ASSERT_GT(process.pid, 0);
    // Created processes get pids below the external range, so a created pid and a registered one
    // cannot be the same.
    EXPECT_LT(static_cast<uint32_t>(process.pid), OSUtil::FIRST_EXTERNAL_PID);
    EXPECT_EQ(owner.state, OSUtil::STATE_CREATED);
    EXPECT_EQ(OSUtil::GetProcessName(process.pid), "Created");
    EXPECT_EQ(OSUtil::GetProcessKind(process.pid), OSUtil::ProcessKind::OBJECT);
    EXPECT_EQ(OSUtil::GetProcessPriority(process.pid), 0);  // the host keeps no priority
    EXPECT_EQ(OSUtil::GetBlockOfPid(process.pid), block);
    EXPECT_EQ(OSUtil::GetFastSemValue(process.pid), 0);
    // The process has not been started, so this wait can only run out.
    EXPECT_FALSE(OSUtil::WaitForExecuting(&owner, 20, false));
    EXPECT_FALSE(owner.started);

    OSUtil::StartProcess(process.pid);
    EXPECT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    EXPECT_TRUE(owner.started);
    EXPECT_EQ(owner.state, OSUtil::STATE_RUNNING);
    OSUtil::KillBlock(block);
}

TEST(ProcessTest, EveryProcessThreadCarriesTheFirstFifteenCharactersOfItsProcessName)
{
    RecordingProcess object;
    std::string objectName;
    object.onStart = [&] {
        // Linux thread names hold 15 characters and a closing null, so "SequencerListOfCoreTwo" is
        // cut to "SequencerListOf".
        char name[16] = {};
        (void)pthread_getname_np(pthread_self(), name, sizeof name);
        objectName = name;
    };
    {
        // The inner scope ends the process before objectName is read, as the string is written on
        // the process's thread without a lock.
        ScopedProcess process(object, "SequencerListOfCoreTwo");
        EXPECT_TRUE(OSUtil::WaitForExecuting(&object, 5000, false));
    }
    EXPECT_EQ("SequencerListOf", objectName);
}

TEST(ProcessTest, BlockZeroIsTheCallersBlock)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "OwnBlock");
    EXPECT_EQ(OSUtil::GetBlockOfPid(process.pid), OSUtil::MAIN_BLOCK);
}

TEST(ProcessTest, AnOwnerGetsOneProcessOnly)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "Once");
    // A refused creation answers 0, which is why the other tests take only a pid above 0 for
    // success. The Hunt below checks that no process was entered under the second name.
    EXPECT_EQ(OSUtil::CreateProcess(&owner, "Twice", 4000, 25, 0, 0), 0);
    int32_t pid = -1;
    EXPECT_FALSE(OSUtil::Hunt("Twice", 0, &pid, nullptr));
}

TEST(ProcessTest, PidsAreNeverReused)
{
    RecordingProcess first;
    RecordingProcess second;
    int32_t firstPid = OSUtil::CreateProcess(&first, "First", 4000, 25, 0, 0);
    // The first process is gone before the second is created, so its pid would be free if pids
    // were given out again.
    ASSERT_TRUE(OSUtil::KillProcess(firstPid));
    int32_t secondPid = OSUtil::CreateProcess(&second, "Second", 4000, 25, 0, 0);
    EXPECT_GT(secondPid, firstPid);
    EXPECT_TRUE(OSUtil::KillProcess(secondPid));
}

TEST(ProcessTest, UnknownPidsAnswerTheirDefaults)
{
    // Lies just below the external range and far above the pids that the tests use up, so no
    // process has it.
    const int32_t unknown = 0x0FFFFFF0;
    // The kill of an unknown pid counts as done, since there is nothing left to end. Killing the
    // same process twice therefore does no harm.
    EXPECT_TRUE(OSUtil::KillProcess(unknown, 0));
    EXPECT_EQ(OSUtil::GetBlockOfPid(unknown), -1);
    EXPECT_EQ(OSUtil::GetProcessName(unknown), "NoProcessName");
    EXPECT_EQ(OSUtil::GetProcessKind(unknown), OSUtil::ProcessKind::UNKNOWN);
    EXPECT_EQ(OSUtil::GetProcessPriority(unknown), 0);
    EXPECT_EQ(OSUtil::GetFastSemValue(unknown), 0);
    // Neither call gives an answer; the test only shows that they come back for an unknown pid.
    OSUtil::StartProcess(unknown);
    OSUtil::StopProcess(unknown);
}

TEST(ProcessTest, KillOfANeverStartedProcessEndsItWithoutRunning)
{
    RecordingProcess owner;
    // The main thread and other processes are counted too, so the test compares with the count at
    // its beginning.
    int count = OSUtil::GetProcessCount();
    int32_t pid = OSUtil::CreateProcess(&owner, "NeverStarted", 4000, 25, 0, 0);
    OSUtil::Send(new ProbeSig(1), pid);
    EXPECT_EQ(OSUtil::GetProcessCount(), count + 1);
    // A limit of 0 is enough, because a process that never started has no handler to finish.
    EXPECT_TRUE(OSUtil::KillProcess(pid, 0));
    EXPECT_EQ(OSUtil::GetProcessName(pid), "NoProcessName");
    // The name is gone as soon as the kill returns, but the count and the queued signal may follow
    // a little later, so they are polled.
    EXPECT_TRUE(WaitUntil([&] { return OSUtil::GetProcessCount() == count && ProbeSig::alive == 0; }));
    EXPECT_FALSE(owner.started);
    EXPECT_EQ(owner.state, OSUtil::STATE_ENDING);
}

TEST(ProcessTest, KillOfARunningProcessEndsItsLoopInTurn)
{
    RecordingProcess owner;
    int32_t pid = OSUtil::CreateProcess(&owner, "InTurn", 4000, 25, 0, 0);
    // The signals are queued before the start, and the kill takes its turn behind them: all three
    // are handled before the loop ends.
    for (int value = 1; value <= 3; ++value)
        OSUtil::Send(new ProbeSig(value), pid);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    EXPECT_TRUE(OSUtil::KillProcess(pid));
    ASSERT_EQ(owner.ReceivedCount(), 3u);
    EXPECT_EQ(owner.Received()[2].value, 3);
    EXPECT_TRUE(owner.ended);
    EXPECT_EQ(owner.state, OSUtil::STATE_ENDING);
    EXPECT_TRUE(OSUtil::KillProcess(pid, 0));
}

TEST(ProcessTest, SignalsToADyingProcessAreFreed)
{
    std::atomic<bool> release{false};
    RecordingProcess owner;
    owner.onSignal = [&](SigBase* signal) {
        signal->free();
        // The loop makes no OSUtil call in which a kill could end the process, so the process
        // lives on until release is set.
        while (!release)
            std::this_thread::yield();
    };
    int32_t pid = OSUtil::CreateProcess(&owner, "Dying", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    OSUtil::Send(new ProbeSig(1), pid);
    // The handler holds the signal and does not return until it is released.
    ASSERT_TRUE(WaitUntil([&] { return owner.ReceivedCount() == 1; }));
    // The kill gives up after its limit, but the process stays marked as dying: from here on it
    // gets no signals and Hunt does not find it.
    EXPECT_FALSE(OSUtil::KillProcess(pid, 20));
    OSUtil::Send(new ProbeSig(2), pid);
    // The second signal is freed within Send, so the count is checked at once and not polled.
    EXPECT_EQ(ProbeSig::alive, 0);
    int32_t found = -1;
    EXPECT_FALSE(OSUtil::Hunt("Dying", 0, &found, nullptr));
    release = true;
    // A repeated kill waits again for the same process and now sees it end.
    EXPECT_TRUE(OSUtil::KillProcess(pid));
    EXPECT_EQ(owner.ReceivedCount(), 1u);
}

TEST(ProcessTest, KillEndsAProcessBlockedInAFilteredReceive)
{
    RecordingProcess owner;
    std::atomic<bool> waiting{false};
    HandleByWaitingForOtherSig(owner, waiting);
    int32_t pid = OSUtil::CreateProcess(&owner, "Filtered", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    OSUtil::Send(new ProbeSig(1), pid);
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    // The filter does not let this signal through, so it is still queued when the kill comes and
    // has to be freed with the process.
    OSUtil::Send(new ProbeSig(2), pid);
    EXPECT_TRUE(OSUtil::KillProcess(pid));
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(ProcessTest, KillEndsAProcessInEveryWait)
{
    // prepare runs before the process tells it waits, so that a kill that comes at once finds the
    // wait ready (a process without its fast semaphore has no fast-semaphore wait to end).
    struct Case
    {
        const char* wait;
        // May be empty, which is checked before the call. It runs on the process's own thread, as
        // SetFastSem is given the current pid.
        std::function<void()> prepare;
        std::function<void()> body;
    };
    // The timed waits last 100000 and the kill may take 5000 at most, so a kill that succeeds has
    // ended the wait and not just outlasted it.
    const std::vector<Case> cases = {
        {"delay", nullptr, [] { OSUtil::Delay(100000); }},
        {"timed receive", nullptr, [] { OSUtil::Receive(nullptr, 100000); }},
        {"fast semaphore", [] { OSUtil::SetFastSem(0, OSUtil::GetCurrentPid()); },
         [] { OSUtil::WaitFastSem(1, nullptr); }},
        {"wait for work", nullptr, [] { ProcessWait::AwaitWork(); }},
        {"synchronous send", nullptr, [] {
             SigBase* signal = new ProbeSig(5);
             // Never comes back: the kill ends the process in this wait.
             (void)OSUtil::SendSynchronousSignal(signal, OSUtil::MAIN_THREAD_PID, nullptr, -1);
         }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.wait);
        RecordingProcess owner;
        std::atomic<bool> waiting{false};
        // The failure comes on the process's own thread, which the scoped trace does not reach.
        owner.onStart = [&] {
            if (each.prepare)
                each.prepare();
            waiting = true;
            each.body();
            ADD_FAILURE() << "the " << each.wait << " wait came back";
        };
        int32_t pid = OSUtil::CreateProcess(&owner, "Waiting", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
        // The start handler never returned, so the run loop was not entered.
        EXPECT_FALSE(owner.ran);
        // The synchronously sent signal came to the main thread.
        if (SigBase* left = OSUtil::Receive(nullptr, 0))
            left->free();
    }
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(ProcessTest, AWaitForWorkEndsOnASignalACountOrAWakeAlsoOneGivenBeforeIt)
{
    struct Case
    {
        const char* event;
        // A wake given before the start has to be remembered, or AwaitWork would block although
        // its event has already come.
        bool beforeTheWait;
        std::function<void(int32_t)> give;
    };
    const std::vector<Case> cases = {
        {"signal", false, [](int32_t pid) { OSUtil::Send(new ProbeSig(1), pid); }},
        {"fast count", false, [](int32_t pid) { OSUtil::SignalFastSem(pid); }},
        {"wake", false, [](int32_t pid) { ProcessWait::Wake(pid); }},
        {"wake before the wait", true, [](int32_t pid) { ProcessWait::Wake(pid); }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.event);
        RecordingProcess owner;
        std::atomic<bool> waiting{false};
        std::atomic<bool> ended{false};
        owner.onStart = [&] {
            waiting = true;
            ProcessWait::AwaitWork();
            ended = true;
        };
        int32_t pid = OSUtil::CreateProcess(&owner, "AwaitingWork", 4000, 25, 0, 0);
        // Gives the process its fast semaphore before a count can be sent to it.
        OSUtil::SetFastSem(0, pid);
        if (each.beforeTheWait)
            each.give(pid);
        OSUtil::StartProcess(pid);
        // The flag is raised before AwaitWork is entered, so an event may still come ahead of the
        // wait. It must not be lost then, or the process would sleep on.
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        if (!each.beforeTheWait)
            each.give(pid);
        EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    }
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(ProcessTest, ATimedWaitForWorkEndsOnceItsTimeHasPassedAndBeforeOnASignal)
{
    // The wait of 1 ends by its own timeout. The one of 600000 is far too long for that and shows
    // that a signal ends a timed wait early.
    for (const int32_t timeoutMs : {1, 600000})
    {
        SCOPED_TRACE(timeoutMs);
        RecordingProcess owner;
        std::atomic<bool> waiting{false};
        std::atomic<bool> ended{false};
        owner.onStart = [&] {
            waiting = true;
            ProcessWait::AwaitWork(timeoutMs);
            ended = true;
        };
        int32_t pid = OSUtil::CreateProcess(&owner, "AwaitingWork", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        // The short wait gets no signal, so that only its timeout can end it.
        if (timeoutMs > 1)
            OSUtil::Send(new ProbeSig(1), pid);
        EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    }
    EXPECT_EQ(ProbeSig::alive, 0);
}

// A process killed while its start handler runs never enters its run loop; its end handler still runs,
// so that what the start set up (a registration, a table entry) is taken down.
TEST(ProcessTest, KillDuringOnThreadStartEndsRightAfterItThroughTheEndHandler)
{
    RecordingProcess owner;
    std::atomic<bool> inStart{false};
    std::atomic<bool> release{false};
    owner.onStart = [&] {
        inStart = true;
        while (!release)
            std::this_thread::yield();
    };
    int32_t pid = OSUtil::CreateProcess(&owner, "InStart", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return inStart.load(); }));
    // The start handler spins without an OSUtil wait, so the kill cannot end it there and runs out
    // of time.
    EXPECT_FALSE(OSUtil::KillProcess(pid, 10));
    int32_t found = -1;
    // The kill has failed so far, yet the process can no longer be found by its name.
    EXPECT_FALSE(OSUtil::Hunt("InStart", 0, &found, nullptr));
    release = true;
    EXPECT_TRUE(OSUtil::KillProcess(pid));
    EXPECT_FALSE(owner.ran);
    EXPECT_TRUE(owner.ended);
}

TEST(ProcessTest, StopsNestAndHaltTheProcessAtItsNextReceive)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "Stopped");
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    OSUtil::StartProcess(process.pid);  // count already 0: nothing changes
    // Two stops raise the count to 2. The first start lowers it to 1, which still halts the
    // process, and the second to 0, which lets it take the signal.
    OSUtil::StopProcess(process.pid);
    OSUtil::StopProcess(process.pid);
    OSUtil::Send(new ProbeSig(1), process.pid);
    OSUtil::StartProcess(process.pid);
    // A stop takes effect only at the next receive, so the test waits for the halt; before it, an
    // empty record would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return ProcessWait::IsHalted(process.pid); }));
    EXPECT_EQ(owner.ReceivedCount(), 0u);
    OSUtil::StartProcess(process.pid);
    EXPECT_TRUE(owner.WaitForCount(1));
    OSUtil::Send(new ProbeSig(2), process.pid);
    EXPECT_TRUE(owner.WaitForCount(2));
}

TEST(ProcessTest, KillOfAStoppedProcessEndsIt)
{
    RecordingProcess owner;
    int32_t pid = OSUtil::CreateProcess(&owner, "StoppedKill", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    OSUtil::StopProcess(pid);
    OSUtil::Send(new ProbeSig(1), pid);
    // The kill needs no matching start: it ends the process although the stop count is still 1.
    EXPECT_TRUE(OSUtil::KillProcess(pid));
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(ProcessTest, WaitForExecutingPanicsOnlyWhenAsked)
{
    PanicRecorder panics;
    RecordingProcess owner;
    // The owner has no process, so it can never be executing, and a limit of 0 answers at once.
    EXPECT_FALSE(OSUtil::WaitForExecuting(&owner, 0, false));
    EXPECT_TRUE(panics.Texts().empty());
    // The recorder lets the caller go on after the panic, so the call still returns false.
    EXPECT_FALSE(OSUtil::WaitForExecuting(&owner, 8, true));
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"OSUtil::WaitForExecuting: Timeout! RunnableObject not executing."});
}

TEST(ProcessTest, ExternalProcessesAreRegisteredFromAPidOf0x10000000)
{
    int count = OSUtil::GetProcessCount();
    // A fresh thread is used because the main thread is already registered and would answer with
    // its own pid.
    std::thread([] {
        RegisterExternalProcess("TooLow", 0x0FFFFFFF, 1);
        EXPECT_EQ(OSUtil::GetCurrentPid(), -1);
        // As an unsigned number -1 lies above the lower bound, but it is the answer for "no
        // process" and is refused as well.
        RegisterExternalProcess("None", -1, 1);
        EXPECT_EQ(OSUtil::GetCurrentPid(), -1);
    }).join();
    EXPECT_EQ(OSUtil::GetProcessCount(), count);

    RecordingProcess owner;
    ScopedProcess process(owner, "ExternalPeer");
    RunAsExternalProcess("Foreign", 0x10000001, 1, [&] {
        EXPECT_EQ(OSUtil::GetCurrentPid(), 0x10000001);
        EXPECT_EQ(OSUtil::GetProcessName(-1), "Foreign");
        // The two are ExternalPeer and the calling thread itself.
        EXPECT_EQ(OSUtil::GetProcessCount(), count + 2);
        OSUtil::Send(new ProbeSig(4), process.pid);
        int32_t pid = -1;
        EXPECT_TRUE(OSUtil::Hunt("Foreign", 0, &pid, nullptr));
        EXPECT_EQ(pid, 0x10000001);
        // KillProcess does not end an external process. Its entry goes when RunAsExternalProcess
        // is done, as the name lookup below shows.
        EXPECT_FALSE(OSUtil::KillProcess(pid, 0));
    });
    ASSERT_TRUE(owner.WaitForCount(1));
    EXPECT_EQ(owner.Received()[0].sender, 0x10000001);
    EXPECT_EQ(OSUtil::GetProcessName(0x10000001), "NoProcessName");
    EXPECT_EQ(OSUtil::GetCurrentPid(), OSUtil::MAIN_THREAD_PID);
}

TEST(ProcessTest, SwitchCurrentProcessActsForAnotherPid)
{
    RecordingProcess owner;
    // Left unstarted so that the process does not take the signal from its queue itself.
    ScopedProcess process(owner, "Switched", 0, false);
    // An unknown pid changes nothing, but the answer is the current pid as usual. Comparing the
    // answer with the old pid therefore does not tell whether the switch took place.
    EXPECT_EQ(OSUtil::SwitchCurrentProcess(0x0FFFFFF1), OSUtil::MAIN_THREAD_PID);
    EXPECT_EQ(OSUtil::GetCurrentPid(), OSUtil::MAIN_THREAD_PID);
    // The answer is the pid that was current before, which the caller needs to switch back.
    EXPECT_EQ(OSUtil::SwitchCurrentProcess(process.pid), OSUtil::MAIN_THREAD_PID);
    EXPECT_EQ(OSUtil::GetCurrentPid(), process.pid);
    EXPECT_EQ(OSUtil::SwitchCurrentProcess(OSUtil::MAIN_THREAD_PID), process.pid);

    OSUtil::SendAs(new ProbeSig(3), process.pid, process.pid);
    SigBase* signal = OSUtil::ReceiveAs(process.pid, nullptr, 0);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->getSender(), process.pid);
    // The signal belongs to the process that really took it and not to the one it was received
    // for, so the main thread may free it.
    EXPECT_EQ(signal->getOwner(), OSUtil::MAIN_THREAD_PID);
    EXPECT_EQ(OSUtil::GetCurrentPid(), OSUtil::MAIN_THREAD_PID);
    signal->free();
}

// A kill that ends a process while it receives on behalf of another gives the process its own identity
// back before its end handler runs.
TEST(ProcessTest, KillDuringReceiveAsRestoresTheOwnProcess)
{
    // Notes the current pid before the base handler runs. Had the kill left the borrowed identity
    // in place, this would be the pid of the silent process.
    struct EndRecordingProcess : RecordingProcess
    {
        void onThreadEnd() override
        {
            pidAtEnd = OSUtil::GetCurrentPid();
            RecordingProcess::onThreadEnd();
        }
        std::atomic<int32_t> pidAtEnd{0};
    };
    RecordingProcess other;
    // Nothing is sent to this process and it never runs, so the receive on its behalf can only be
    // ended by the kill.
    ScopedProcess silent(other, "ReceivedFor", 0, false);
    EndRecordingProcess actor;
    std::atomic<bool> waiting{false};
    actor.onSignal = [&](SigBase* signal) {
        signal->free();
        waiting = true;
        SigBase* never = OSUtil::ReceiveAs(silent.pid, nullptr, OSUtil::RECEIVE_WAIT_FOREVER);
        ADD_FAILURE() << "the receive returned " << never;
    };
    int32_t actorPid = OSUtil::CreateProcess(&actor, "ReceivesFor", 8000, 20, 0, 0);
    OSUtil::StartProcess(actorPid);
    OSUtil::Send(new ProbeSig(1), actorPid);
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    EXPECT_TRUE(OSUtil::KillProcess(actorPid));
    EXPECT_TRUE(actor.ended);
    EXPECT_EQ(actor.pidAtEnd, actorPid);
}

TEST(ProcessTest, BlockListHoldsTheBlocksWithProcesses)
{
    int32_t block = OSUtil::CreateBlock("Listed", 0, "", false);
    std::vector<int32_t> before = OSUtil::GetBlockList();
    EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));
    // A block is listed for its processes and not for its information, so a new one is missing
    // until a process is created in it.
    EXPECT_EQ(std::count(before.begin(), before.end(), block), 0);
    // The main thread is a process of block 1, which keeps that block in the list.
    EXPECT_EQ(std::count(before.begin(), before.end(), 1), 1);
    RecordingProcess owner;
    ScopedProcess process(owner, "InListed", block, false);
    std::vector<int32_t> after = OSUtil::GetBlockList();
    EXPECT_EQ(std::count(after.begin(), after.end(), block), 1);
    OSUtil::KillBlock(block);
}

namespace
{
// A process whose end handler waits twice before it reports that it has run to its end.
class SlowlyEndingProcess : public RecordingProcess
{
public:
    // Does not call the base handler, so the test looks at endFinished and not at ended.
    void onThreadEnd() override
    {
        OSUtil::Delay(5);
        // A kill that unwound the handler leaves its request queued.
        while (SigBase* left = OSUtil::Receive(nullptr, 5))
            left->free();
        // Reached only if both waits above came back normally; a kill that unwound the handler
        // would leave it false.
        endFinished = true;
    }
    std::atomic<bool> endFinished{false};
};
}  // namespace

TEST(ProcessTest, AKilledProcessRunsItsEndHandlerToItsEnd)
{
    // Killed at a wait of its handler, or ending its loop on the kill request: the end handler's own
    // waits are plain waits and do not cut it short.
    for (bool blockedInHandler : {true, false})
    {
        SCOPED_TRACE(blockedInHandler ? "blocked in its handler" : "idle in its loop");
        SlowlyEndingProcess owner;
        std::atomic<bool> waiting{false};
        owner.onSignal = [&](SigBase* signal) {
            signal->free();
            waiting = true;
            // Far longer than the kill's limit of 5000, so the kill has to break this wait off. In
            // the idle round no signal is sent and the handler does not run.
            OSUtil::Delay(100000);
        };
        int32_t pid = OSUtil::CreateProcess(&owner, "EndsFully", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
        if (blockedInHandler)
        {
            OSUtil::Send(new ProbeSig(1), pid);
            ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        }
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
        EXPECT_TRUE(owner.endFinished);
    }
}

TEST(ProcessTest, AnOwnerMayGoAtOnceAfterTheKillOfAProcessThatNeverRan)
{
    int count = OSUtil::GetProcessCount();
    for (int round = 0; round < 20; ++round)
    {
        // Held by a pointer so that the owner can be destroyed right after the kill, while the
        // thread may still be on its way out. Once the kill has returned true, that thread must
        // not touch the owner.
        auto owner = std::make_unique<RecordingProcess>();
        int32_t pid = OSUtil::CreateProcess(owner.get(), "GoneAtOnce", 4000, 25, 0, 0);
        OSUtil::Send(new ProbeSig(round), pid);
        if (round % 2 == 1)
            OSUtil::StartProcess(pid);  // may or may not pass its gate before the kill
        // Even rounds were never started and need no time. Odd rounds may already be running their
        // handlers, so the kill is given time to see them end.
        EXPECT_TRUE(OSUtil::KillProcess(pid, round % 2 == 1 ? 5000 : 0));
        owner.reset();
    }
    EXPECT_TRUE(WaitUntil([&] { return OSUtil::GetProcessCount() == count && ProbeSig::alive == 0; }));
}

TEST(ProcessTest, SendsRacingAKillAndTheOwnersEndAreFreed)
{
    std::atomic<int32_t> target{-1};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        RegisterExternalProcess("RacingSender", 0x10000401, 1);
        // Sends go on without a pause, also to -1 before the first round and to pids already
        // killed. Each of these signals has to be freed too, or the count at the end would not be
        // 0.
        while (!stop)
            OSUtil::Send(new ProbeSig(1), target.load());
        UnregisterExternalProcess(0x10000401);
    });
    for (int round = 0; round < 20; ++round)
    {
        auto owner = std::make_unique<RecordingProcess>();
        int32_t pid = OSUtil::CreateProcess(owner.get(), "RacedTarget", 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
        target = pid;
        // At least one signal has arrived before the kill, so the kill meets a process that is
        // really being sent to.
        ASSERT_TRUE(owner->WaitForCount(1));
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
        owner.reset();
    }
    stop = true;
    // The sender has to be finished before the count is read, as it could otherwise still hold a
    // new signal.
    sender.join();
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(ProcessTest, AFastSignalWhoseHandlerIsKilledLeavesNothingBehind)
{
    RecordingProcess owner;
    std::atomic<bool> waiting{false};
    HandleByWaitingForOtherSig(owner, waiting);
    int32_t pid = OSUtil::CreateProcess(&owner, "FastKilled", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    OSUtil::SendFast(new ProbeSig(1), pid);
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    // The handler has already freed the signal, so the kill must not free it a second time, which
    // would also move the count away from 0.
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(ProcessTest, AnEndHandlerThatWaitsForeverForASignalIsEnded)
{
    // Nothing is delivered to an ending process, so a wait without limit on its empty queue would never
    // come back: it ends the process instead of blocking its kill.
    struct WaitingAtItsEnd : RecordingProcess
    {
        void onThreadEnd() override
        {
            SigBase* signal = new ProbeSig(1);
            // Never comes back: the kill ends the process in this wait.
            (void)OSUtil::SendSynchronousSignal(signal, OSUtil::MAIN_THREAD_PID, nullptr, -1);
            // Stays unreached: the wait above ends the process, so the rest of the end handler is
            // skipped and the kill can still succeed.
            cameBack = true;
        }
        std::atomic<bool> cameBack{false};
    };
    WaitingAtItsEnd owner;
    int32_t pid = OSUtil::CreateProcess(&owner, "WaitsAtItsEnd", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_FALSE(owner.cameBack);
    // The synchronous signal reached the main thread; its answer would have been dropped.
    SigBase* signal = OSUtil::Receive(nullptr, 0);
    ASSERT_NE(signal, nullptr);
    // The sender is gone by now, so the returned signal is freed instead of delivered, and the
    // count comes back to 0.
    signal->ReturnToSender();
    EXPECT_EQ(ProbeSig::alive, 0);
}
