/*
 * Tests interrupt processes with an object whose entry function counts why it was called. The
 * tests create the process, trigger it by signal, fast semaphore or period, and poll the atomic
 * counters until the calls have shown up. Each test ends by killing the process while the owner
 * still exists, since the entry function works on that object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "InterruptProcess.h"
#include "OSUtil.h"
#include "ProcessTestSupport.h"
#include "SigProcessCtrl.h"

namespace
{
// An interrupt object that counts the calls of each mode; the entry function serves the one instance
// under test.
class CountingInterrupt : public InterruptProcess
{
public:
    // The entry function is static and takes no argument, so it finds its object through instance.
    // Only one object may therefore exist at a time: a second would take over the pointer, and its
    // destructor would clear it for both.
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
        case OSUtil::CALL_SIGNAL:
            // A null result is skipped without counting.
            if (SigBase* signal = OSUtil::Receive(nullptr, 0))
            {
                if (auto* control = signalCast<SigProcessCtrl>(signal))
                {
                    // The start command carries the owner as its argument; keeping it lets a test
                    // prove both that the start arrived and for which object.
                    if (control->getCommand() == SigProcessCtrl::COMMAND_START)
                        self.startedWith = control->getArgument();
                    if (control->getCommand() == SigProcessCtrl::COMMAND_KILL)
                    {
                        ++self.killRequests;
                        // With obeyKill false the request is counted but running stays set, which
                        // models a process that does not cooperate.
                        if (self.obeyKill)
                            self.running = false;
                    }
                }
                else
                {
                    // Control signals never get here, so the start and kill requests do not
                    // disturb the count of ordinary signals.
                    ++self.signals;
                }
                signal->free();
            }
            break;
        case OSUtil::CALL_FAST_SEM:
            ++self.fastCalls;
            break;
        case OSUtil::CALL_PERIOD:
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
    EXPECT_EQ(OSUtil::GetProcessKind(pid), OSUtil::KIND_INTERRUPT);
    EXPECT_EQ(OSUtil::GetProcessPriority(pid), 25);
    // No StartProcess call comes before this: without a period, creation alone must deliver the
    // start command.
    ASSERT_TRUE(EventuallyTrue([&] { return owner.startedWith.load() == &owner; }));
    EXPECT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));

    OSUtil::StopProcess(pid);  // no effect on this kind
    OSUtil::SignalFastSem(pid);
    OSUtil::SignalFastSem(pid);
    OSUtil::Send(new ProbeSig(1), pid);
    EXPECT_TRUE(EventuallyTrue([&] { return owner.fastCalls == 2 && owner.signals == 1; }));
    // Two fast semaphore signals led to two calls, and each call must have used up its count,
    // leaving 0.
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
    EXPECT_EQ(OSUtil::GetProcessKind(pid), OSUtil::KIND_PERIODIC_INTERRUPT);
    // The pause gives a process that started too early time to show itself; without it the next
    // two checks would pass trivially.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(owner.startedWith.load(), nullptr);
    EXPECT_EQ(owner.periods, 0);
    OSUtil::StartProcess(pid);
    EXPECT_TRUE(EventuallyTrue([&] { return owner.periods >= 5; }));
    EXPECT_EQ(owner.startedWith.load(), &owner);
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
}

TEST(ProcessInterruptTest, AnInterruptProcessThatIgnoresTheKillRequestStillEnds)
{
    CountingInterrupt owner(false);
    int32_t pid = OSUtil::CreateInterruptProcess(&owner, "Stubborn", 8000, 0, 0);
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    // The kill must succeed although running was never cleared, and the request must still have
    // been delivered exactly once.
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(owner.killRequests, 1);
}
