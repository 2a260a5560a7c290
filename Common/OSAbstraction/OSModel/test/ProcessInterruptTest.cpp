#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Clock.h"
#include "InterruptEntry.h"
#include "InterruptProcess.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ProcessWait.h"
#include "ProcessTestSupport.h"
#include "SigProcessCtrl.h"

namespace
{
// An interrupt object that counts the calls of each mode; the entry function serves the one instance
// under test.
class CountingInterrupt : public InterruptProcess
{
public:
    CountingInterrupt(bool obeyKill = true) : obeyKill(obeyKill) { instance = this; }
    ~CountingInterrupt() override { instance = nullptr; }

    EntryFunction entryFunction() override { return &entry; }

    std::atomic<int> signals{0};
    std::atomic<int> fastCalls{0};
    std::atomic<int> periods{0};
    std::atomic<RunnableBase*> startedWith{nullptr};
    std::atomic<int> killRequests{0};
    bool obeyKill;

private:
    static void entry()
    {
        CountingInterrupt& self = *instance;
        switch (OSUtil::GetCurrentCallMode())
        {
        case OSUtil::CallMode::SIGNAL:
            if (SigBase* signal = OSUtil::Receive(nullptr, 0))
            {
                if (auto* control = signalCast<SigProcessCtrl>(signal))
                {
                    if (control->getCommand() == SigProcessCtrl::COMMAND_START)
                        self.startedWith = control->getArgument();
                    if (control->getCommand() == SigProcessCtrl::COMMAND_KILL)
                    {
                        ++self.killRequests;
                        if (self.obeyKill)
                            self.running = false;
                    }
                }
                else
                {
                    ++self.signals;
                }
                signal->free();
            }
            break;
        case OSUtil::CallMode::FAST_SEM:
            ++self.fastCalls;
            break;
        case OSUtil::CallMode::PERIOD:
            ++self.periods;
            break;
        default:
            ADD_FAILURE() << "entry called without a reason";
        }
    }

    static CountingInterrupt* instance;
};
CountingInterrupt* CountingInterrupt::instance = nullptr;
}  // namespace

TEST(ProcessInterruptTest, AnInterruptProcessWithoutPeriodRunsAtOnce)
{
    CountingInterrupt owner;
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, "Irq", 8000, 0, 0);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(OSUtil::GetProcessKind(pid), OSUtil::ProcessKind::INTERRUPT);
    EXPECT_EQ(OSUtil::GetProcessPriority(pid), 0);
    ASSERT_TRUE(WaitUntil([&] { return owner.startedWith.load() == &owner; }));
    EXPECT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));

    OSUtil::StopProcess(pid);  // no effect on this kind
    OSUtil::SignalFastSem(pid);
    OSUtil::SignalFastSem(pid);
    OSUtil::Send(new ProbeSig(1), pid);
    EXPECT_TRUE(WaitUntil([&] { return owner.fastCalls == 2 && owner.signals == 1; }));
    EXPECT_EQ(OSUtil::GetFastSemValue(pid), 0);
    EXPECT_EQ(owner.periods, 0);

    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(owner.killRequests, 1);
    EXPECT_EQ(owner.state, OSUtil::STATE_ENDING);
}

TEST(ProcessInterruptTest, APeriodicInterruptProcessWaitsForItsStart)
{
    CountingInterrupt owner;
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, 4, "Periodic", 8000, 0, 0);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(OSUtil::GetProcessKind(pid), OSUtil::ProcessKind::PERIODIC_INTERRUPT);
    ASSERT_TRUE(WaitUntil([&] { return ProcessWait::IsHalted(pid); }));
    EXPECT_EQ(owner.startedWith.load(), nullptr);
    EXPECT_EQ(owner.periods, 0);
    OSUtil::StartProcess(pid);
    EXPECT_TRUE(WaitUntil([&] { return owner.periods >= 5; }));
    EXPECT_EQ(owner.startedWith.load(), &owner);
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
}

TEST(ProcessInterruptTest, APeriodicInterruptProcessTakesSignalsAndFastCountsBetweenItsPeriods)
{
    CountingInterrupt owner;
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, 3600000, "Hourly", 8000, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    OSUtil::SignalFastSem(pid);
    OSUtil::Send(new ProbeSig(1), pid);
    EXPECT_TRUE(WaitUntil([&] { return owner.fastCalls == 1 && owner.signals == 1; }));
    EXPECT_EQ(owner.periods, 0);
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(owner.killRequests, 1);
}

TEST(ProcessInterruptTest, AnInterruptProcessThatIgnoresTheKillRequestStillEnds)
{
    CountingInterrupt owner(false);
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, "Stubborn", 8000, 0, 0);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(owner.killRequests, 1);
}

namespace
{
// An interrupt class on the entry layer that counts the operations the layer maps the calls onto.
class EntryProbe : public InterruptEntry<EntryProbe>
{
public:
    void onThreadStart() override { ++starts; }
    void onPeriod() override { ++periods; }
    void onFastSem() override { ++fastCalls; }
    void onSignal(SigBase* signal) override
    {
        ++signals;
        InterruptEntry<EntryProbe>::onSignal(signal);
    }
    void onThreadEnd() override
    {
        // The object's end runs to its end although the kill is pending.
        OSUtil::Delay(2);
        ++ends;
    }

    std::atomic<int> starts{0};
    std::atomic<int> periods{0};
    std::atomic<int> fastCalls{0};
    std::atomic<int> signals{0};
    std::atomic<int> ends{0};
};
}  // namespace

TEST(ProcessInterruptTest, TheEntryLayerBindsTheObjectAndMapsEachCall)
{
    for (int round = 0; round < 2; ++round)
    {
        // A second object of the class is bound afresh after the first one's kill.
        SCOPED_TRACE(round);
        EntryProbe probe;
        EXPECT_EQ(EntryProbe::getBoundInstance(), nullptr);
        int32_t pid = OSUtil::CreateInterruptProcess(&probe, 4, "EntryProbe", 8000, 0, 0);
        ASSERT_GT(pid, 0);
        OSUtil::StartProcess(pid);
        ASSERT_TRUE(WaitUntil([&] { return probe.starts == 1 && probe.periods >= 3; }));
        EXPECT_EQ(EntryProbe::getBoundInstance(), &probe);
        OSUtil::SignalFastSem(pid);
        auto* ignored = new SigProcessCtrl();
        OSUtil::Send(ignored, pid);  // a process-control signal without kill is dropped
        OSUtil::Send(new ProbeSig(1), pid);
        EXPECT_TRUE(WaitUntil([&] { return probe.fastCalls == 1 && probe.signals == 1; }));
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
        EXPECT_EQ(probe.ends, 1);
        EXPECT_EQ(probe.starts, 1);
        EXPECT_FALSE(probe.running);
        EXPECT_EQ(EntryProbe::getBoundInstance(), nullptr);
        EXPECT_EQ(ProbeSig::alive, 0);
    }
}

// A kill right after the start can come before the process has run, so that no kill request reaches
// the entry function: the object is unbound all the same, and the class's next object never sees it.
TEST(ProcessInterruptTest, AnObjectKilledAtOnceAfterItsStartIsUnbound)
{
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        EntryProbe probe;
        int32_t pid = OSUtil::CreateInterruptProcess(&probe, 4, "EntryProbe", 8000, 0, 0);
        ASSERT_GT(pid, 0);
        OSUtil::StartProcess(pid);
        EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
        ASSERT_EQ(EntryProbe::getBoundInstance(), nullptr);
    }
}

TEST(ProcessInterruptTest, APeriodicInterruptProcessHaltsWhileStopped)
{
    CountingInterrupt owner;
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, 4, "Halting", 8000, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return owner.periods >= 3; }));
    OSUtil::StopProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return ProcessWait::IsHalted(pid); }));  // at its next wait
    int halted = owner.periods;
    EXPECT_TRUE(ProcessWait::IsHalted(pid));
    EXPECT_EQ(owner.periods, halted);
    OSUtil::StartProcess(pid);
    EXPECT_TRUE(WaitUntil([&] { return owner.periods > halted; }));
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
}

// Each fast call takes its count from the semaphore as well as from the mirrored count, so the
// semaphore never fills up to its maximum of 1000 and refuses the releases that follow.
TEST(ProcessInterruptTest, FastCountsBeyondTheSemaphoreMaximumStillArrive)
{
    CountingInterrupt owner;
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, "IrqMany", 8000, 0, 0);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    // As many counts as the semaphore holds, all taken, and then one more.
    constexpr int SIGNALS = 1000;
    for (int i = 0; i < SIGNALS; ++i)
        OSUtil::SignalFastSem(pid);
    ASSERT_TRUE(WaitUntil([&] { return owner.fastCalls == SIGNALS; })) << owner.fastCalls;
    OSUtil::SignalFastSem(pid);
    EXPECT_TRUE(WaitUntil([&] { return owner.fastCalls == SIGNALS + 1; })) << owner.fastCalls;
    EXPECT_EQ(OSUtil::GetFastSemValue(pid), 0);
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
}

namespace
{
// An interrupt class that answers a fixed number of quiet periods before each wait, and keeps when each
// period call was due and when it came.
class QuietProbe : public InterruptEntry<QuietProbe>
{
public:
    explicit QuietProbe(uint64_t quiet) : quiet(quiet) {}

    uint64_t quietPeriods(uint64_t nextDue) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        nextDues.push_back(nextDue);
        return quiet;
    }
    void onPeriod() override
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back({periodDue, Clock::MonotonicCounter()});
    }

    struct Call
    {
        uint64_t due;
        uint64_t came;
    };
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }
    std::vector<uint64_t> NextDues()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return nextDues;
    }

private:
    const uint64_t quiet;
    std::mutex mutex;
    std::vector<Call> calls;
    std::vector<uint64_t> nextDues;
};

constexpr uint64_t NS_PER_MS = 1000000;
}  // namespace

// Quiet periods are not lost, only batched: every period gets its call, in order and never before it is
// due, and the thread waits once for each batch, until the period after the quiet ones.
TEST(ProcessInterruptTest, QuietPeriodsAreCalledBackToBackWhenTheThreadWakes)
{
    constexpr uint64_t QUIET = 9;
    QuietProbe probe(QUIET);
    const int32_t pid = OSUtil::CreateInterruptProcess(&probe, 4, "QuietProbe", 8000, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return probe.Calls().size() >= 3 * (QUIET + 1); }));
    ASSERT_TRUE(OSUtil::KillProcess(pid, 5000));

    const std::vector<QuietProbe::Call> calls = probe.Calls();
    const std::vector<uint64_t> nextDues = probe.NextDues();
    for (size_t index = 0; index < calls.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(calls[0].due + index * 4 * NS_PER_MS, calls[index].due);
        EXPECT_LE(calls[index].due, calls[index].came);
    }
    // Each answer was asked before a wait, and each wait lasted for QUIET + 1 periods at least.
    ASSERT_GE(nextDues.size(), 3u);
    for (size_t wait = 1; wait < nextDues.size(); ++wait)
        EXPECT_LE(nextDues[wait - 1] + QUIET * 4 * NS_PER_MS, nextDues[wait] - 4 * NS_PER_MS) << wait;
}

// A wait through quiet periods still ends at once when the process is woken or killed; a wake with no
// period due makes no call and lets the owner answer again. The period is far longer than the test, so
// that none falls due however slowly the machine runs: a quiet period that has passed is due and is
// called when the thread wakes.
TEST(ProcessInterruptTest, AQuietWaitEndsAtOnceOnAWakeAndOnAKill)
{
    constexpr uint32_t PERIOD_MS = 3600 * 1000;
    QuietProbe probe(1000000000);
    const int32_t pid = OSUtil::CreateInterruptProcess(&probe, PERIOD_MS, "QuietProbe", 8000, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return probe.NextDues().size() == 1; }));
    InterruptProcess::wakeProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return probe.NextDues().size() == 2; }));
    EXPECT_TRUE(probe.Calls().empty());
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(QuietProbe::getBoundInstance(), nullptr);
}
