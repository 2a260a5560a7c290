/*
 * Drives CAMutex from FunctionProcess bodies and from plain std::threads, checking that it can be
 * locked again by its holder and keeps all others out until the last unlock. Some tests step the
 * parties through a fixed order with atomics that WaitUntil waits on; others let lockers race on a
 * plain int, where a lost increment would show in the total. An unlocked mutex reports owner -1
 * and count 0.
 */
#include "CASyncObjects.h"

#include "FunctionProcess.h"
#include "OSUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(MutexTest, HolderLocksAgainAndOthersWaitForTheLastUnlock)
{
    CAMutex mutex;
    std::atomic<int> step{0};
    std::atomic<bool> secondHasIt{false};
    FunctionProcess first("MutexFirst", [&] {
        mutex.Lock();
        mutex.Lock();
        step = 1;
        WaitUntil([&] { return step == 2; });
        mutex.Unlock();
        step = 3;
        WaitUntil([&] { return step == 4; });
        mutex.Unlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return step == 1; }));
    EXPECT_EQ(first.Pid(), mutex.GetOwner());
    EXPECT_EQ(2, mutex.GetCount());

    // Started while the first process holds the mutex twice; step becomes 2 only afterwards, so no
    // unlock can come before this process exists.
    FunctionProcess second("MutexSecond", [&] {
        mutex.Lock();
        secondHasIt = true;
        mutex.Unlock();
    });
    step = 2;
    ASSERT_TRUE(WaitUntil([&] { return step == 3; }));
    // One unlock of two: the first process still holds the mutex.
    EXPECT_EQ(first.Pid(), mutex.GetOwner());
    EXPECT_EQ(1, mutex.GetCount());
    EXPECT_FALSE(secondHasIt);
    step = 4;
    ASSERT_TRUE(WaitUntil([&] { return secondHasIt.load(); }));
    // secondHasIt is set while the second process still holds the mutex, so owner and count are
    // read only after that process has finished.
    ASSERT_TRUE(WaitUntil([&] { return second.Finished(); }));
    EXPECT_EQ(-1, mutex.GetOwner());
    EXPECT_EQ(0, mutex.GetCount());
}

TEST(MutexTest, ThreadsThatAreNoProcessesAreExcluded)
{
    CAMutex mutex;
    // No atomic: only the mutex keeps the increments apart, so 4 threads with 2000 rounds must
    // give exactly 8000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
            {
                mutex.Lock();
                mutex.Lock();
                ++counter;
                mutex.Unlock();
                mutex.Unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(8000, counter);
    EXPECT_EQ(-1, mutex.GetOwner());
    EXPECT_EQ(0, mutex.GetCount());
}

TEST(MutexTest, ProcessAndForeignThreadAreExcluded)
{
    CAMutex mutex;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i)
        {
            mutex.Lock();
            ++counter;
            mutex.Unlock();
        }
    };
    std::thread foreign(work);
    {
        FunctionProcess process("MutexWorker", work);
        ASSERT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    foreign.join();
    EXPECT_EQ(4000, counter);
}

TEST(MutexTest, KillEndsAProcessThatWaitsForTheMutex)
{
    CAMutex mutex;
    std::atomic<bool> waiting{false};
    std::atomic<bool> got{false};
    std::thread holder;
    std::atomic<bool> release{false};
    holder = std::thread([&] {
        mutex.Lock();
        WaitUntil([&] { return release.load(); });
        mutex.Unlock();
    });
    // The count shows that the holder has the mutex. Without this wait the blocked process could
    // lock first and set got.
    ASSERT_TRUE(WaitUntil([&] { return mutex.GetCount() == 1; }));
    {
        FunctionProcess blocked("MutexBlocked", [&] {
            waiting = true;
            mutex.Lock();
            got = true;
            mutex.Unlock();
        });
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        EXPECT_TRUE(OSUtil::KillProcess(blocked.Pid(), 5000));
    }
    EXPECT_FALSE(got);
    release = true;
    holder.join();
    // The mutex is free again for the next locker.
    mutex.Lock();
    // A count of 1 shows that the killed waiter left no lock behind.
    EXPECT_EQ(1, mutex.GetCount());
    mutex.Unlock();
}
