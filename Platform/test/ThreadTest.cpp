/*
 * Drives Thread through its life: created behind a closed gate, opened by Resume or Cancel, then
 * awaited or abandoned. The function under test is body, which records what it sees of its own
 * thread in a Probe and then spins until the test sets release. Tests that only need the function
 * to finish set release before Resume; the others hold it back to keep the thread running. Stack
 * size, priority and name are thus checked from inside the thread or through /proc, not just
 * through the object's getters.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Thread.h"

namespace
{
// Shared between the test and the new thread, hence atomic throughout. It must outlive the thread,
// which reads release until it is set.
struct Probe
{
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
    std::atomic<long> threadId{0};
    std::atomic<size_t> stack{0};
    std::atomic<int> nice{0};
};

void body(void* argument)
{
    auto* probe = static_cast<Probe*>(argument);
    probe->threadId = Thread::CurrentThreadId();
    pthread_attr_t attributes;
    // If the attributes cannot be read, stack stays 0 and the stack size test fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        probe->stack = size;
        pthread_attr_destroy(&attributes);
    }
    // On Linux a nice value belongs to a thread, and id 0 means the calling one, so this is not
    // the creator's value.
    probe->nice = getpriority(PRIO_PROCESS, 0);
    // Set after the measurements, so whoever sees ran as true also sees the other fields filled
    // in.
    probe->ran = true;
    while (!probe->release)
        std::this_thread::yield();
}
}  // namespace

TEST(ThreadTest, NothingRunsBeforeResume)
{
    Probe probe;
    probe.release = true;
    Thread thread(&body, &probe, 2000);
    ASSERT_TRUE(thread.IsValid());
    EXPECT_GT(thread.GetThreadId(), 0);
    EXPECT_NE(thread.GetThreadId(), Thread::CurrentThreadId());
    // Release is already set, so only the closed gate can keep the thread from ending within these
    // 20 ms.
    EXPECT_FALSE(thread.Wait(20));
    EXPECT_FALSE(probe.ran);
    thread.Resume();
    EXPECT_TRUE(thread.Wait(Thread::WAIT_INFINITE));
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.threadId, thread.GetThreadId());
}

TEST(ThreadTest, CancelEndsTheThreadWithoutRunningIt)
{
    Probe probe;
    Thread thread(&body, &probe, 2000);
    thread.Cancel();
    thread.Resume();  // too late: the first opening counts
    EXPECT_TRUE(thread.Wait(5000));
    // Wait returned true although release was never set: had body run, it would still be spinning.
    EXPECT_FALSE(probe.ran);
}

TEST(ThreadTest, WaitTimesOutWhileTheThreadRuns)
{
    Probe probe;
    Thread thread(&body, &probe, 2000);
    thread.Resume();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(thread.Wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // Without this the thread would spin on, reading a probe that is destroyed when the test
    // returns.
    probe.release = true;
    EXPECT_TRUE(thread.Wait(5000));
}

TEST(ThreadTest, SmallStacksAreRaisedAndTheAskedSizeIsKept)
{
    for (size_t asked : {size_t{2000}, size_t{16000}, size_t{2 * 1024 * 1024}})
    {
        Probe probe;
        probe.release = true;
        Thread thread(&body, &probe, asked);
        thread.Resume();
        ASSERT_TRUE(thread.Wait(5000));
        EXPECT_EQ(thread.GetStackSize(), asked);
        // The object reports the size asked for, while the real stack is at least the larger of
        // that and the minimum; it may be bigger still.
        EXPECT_GE(probe.stack.load(), std::max(asked, Thread::MINIMUM_STACK_SIZE));
    }
}

TEST(ThreadTest, TheObjectMayGoBeforeTheThreadEnds)
{
    static Probe probe;  // outlives the thread, which nobody waits for
    {
        Thread thread(&body, &probe, 2000);
        thread.Resume();
    }
    // The thread cannot be awaited once its object is gone, so the flag is polled, with a limit
    // that turns a thread that never starts into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!probe.ran && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(probe.ran);
    probe.release = true;
}

TEST(ThreadTest, SettingAPriorityNeverFails)
{
    Probe probe;
    probe.release = true;
    Thread thread(&body, &probe, 2000);
    // Raising a priority may need a privilege the test lacks, so only the thread's normal run to
    // its end is checked, not the resulting nice value.
    for (ThreadPriority priority : {ThreadPriority::Highest, ThreadPriority::AboveNormal, ThreadPriority::Normal,
                                    ThreadPriority::BelowNormal, ThreadPriority::Lowest})
        thread.SetPriority(priority);
    thread.Resume();
    EXPECT_TRUE(thread.Wait(5000));
}

// The creator does not wait for the new thread: a priority set at once is taken by the thread itself
// before its function runs, one set later directly. The lowest one is a nice value that anyone may take
// (a program started with a higher nice value keeps that one).
TEST(ThreadTest, APrioritySetBeforeOrAfterTheThreadFirstRanHoldsWhenItsFunctionRuns)
{
    for (const bool afterFirstRun : {false, true})
    {
        SCOPED_TRACE(afterFirstRun);
        Probe probe;
        probe.release = true;
        Thread thread(&body, &probe, 2000);
        // Asking for the id is all that sets the second round apart from the first, where the
        // priority is set straight after construction.
        if (afterFirstRun)
        {
            EXPECT_GT(thread.GetThreadId(), 0);
        }
        thread.SetPriority(ThreadPriority::Lowest);
        thread.Resume();
        EXPECT_TRUE(thread.Wait(5000));
        // Lowest maps to 2; in a program started at nice 5 the thread reports 5, which passes as
        // well.
        EXPECT_GE(probe.nice, ThreadPriorityToNice(ThreadPriority::Lowest));
    }
}

namespace
{
// The name the host lists for a thread of this program, as top -H and debuggers show it.
std::string ListedName(long threadId)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    // The kernel ends the name with a newline, which getline drops; a missing entry gives an empty
    // name.
    std::getline(comm, name);
    return name;
}
}  // namespace

TEST(ThreadTest, AThreadCarriesTheFirstFifteenCharactersOfItsNameFromTheStartAndNoNameKeepsTheCreators)
{
    // Linux thread names hold 16 bytes including the terminator, which leaves 15 characters: the
    // 24 of the long name below are cut after "Process".
    char creator[16] = {};
    ASSERT_EQ(0, pthread_getname_np(pthread_self(), creator, sizeof creator));
    const struct
    {
        const char* name;
        std::string listed;
    } cases[] = {
        {"Cosy", "Cosy"},
        {"FifteenLetters!", "FifteenLetters!"},
        {"VeltoNmtProcessOfCoreTwo", "VeltoNmtProcess"},
        {nullptr, creator},
        {"", creator},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "no name" : c.name);
        Probe probe;
        probe.release = true;
        Thread thread(&body, &probe, 2000, c.name);
        ASSERT_TRUE(thread.IsValid());
        // Named before its gate opens.
        EXPECT_EQ(c.listed, ListedName(thread.GetThreadId()));
        thread.Resume();
        EXPECT_TRUE(thread.Wait(Thread::WAIT_INFINITE));
    }
}
