/*
 * Exercises a counting semaphore through the OSUtil functions and, as a CASemaphore, through the
 * lock interface. The count drives most checks: above zero it gives the free permits, below zero
 * the number of waiters. Tests that need a blocked waiter poll for -1 before they go on.
 */
#include "CASemaphore.h"
#include "OSSemaphore.h"

#include "FunctionProcess.h"
#include "OSUtil.h"
#include "OSUtilSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SemaphoreTest, TrackedCountShowsWaiters)
{
    OSSemaphore* semaphore = OSUtil::CreateSemaphore(1);
    EXPECT_EQ(1, OSUtil::GetSemaphoreCount(semaphore));
    OSUtil::WaitSemaphore(semaphore);
    EXPECT_EQ(0, OSUtil::GetSemaphoreCount(semaphore));
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        OSUtil::WaitSemaphore(semaphore);
        taken = true;
    });
    // Once the count is -1 the thread is registered as a waiter, so the check that it has not
    // taken the semaphore means something.
    ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetSemaphoreCount(semaphore) == -1; }));
    EXPECT_FALSE(taken);
    OSUtil::ReleaseSemaphore(semaphore);
    waiter.join();
    EXPECT_TRUE(taken);
    // The release went to the waiter, which moves the count from -1 to 0 and leaves no free
    // permit.
    EXPECT_EQ(0, OSUtil::GetSemaphoreCount(semaphore));
    OSUtil::DeleteSemaphore(semaphore);
    EXPECT_EQ(nullptr, semaphore);
    EXPECT_EQ(1, OSUtil::GetSemaphoreCount(nullptr));
}

TEST(SemaphoreTest, CountStopsAtTheMaximum)
{
    // Starting at 999, the first release reaches the maximum of 1000 and the second changes
    // nothing.
    OSSemaphore* semaphore = OSUtil::CreateSemaphore(999);
    OSUtil::ReleaseSemaphore(semaphore);
    EXPECT_EQ(1000, OSUtil::GetSemaphoreCount(semaphore));
    OSUtil::ReleaseSemaphore(semaphore);
    EXPECT_EQ(1000, OSUtil::GetSemaphoreCount(semaphore));
    // If fewer permits were held than the count reports, this loop would block.
    for (int i = 0; i < 1000; ++i)
        OSUtil::WaitSemaphore(semaphore);
    EXPECT_EQ(0, OSUtil::GetSemaphoreCount(semaphore));
    OSUtil::DeleteSemaphore(semaphore);
}

TEST(SemaphoreTest, SemaphoreObjectAsLock)
{
    CASemaphore semaphore(1);
    CASyncObject& lock = semaphore;
    // A plain int, so only the lock protects it: a lost increment would leave less than 4 * 2000 =
    // 8000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
            {
                lock.Lock();
                ++counter;
                lock.Unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(8000, counter);
}

TEST(SemaphoreTest, KillEndsAWaitingProcess)
{
    OSSemaphore* semaphore = OSUtil::CreateSemaphore(0);
    std::atomic<bool> taken{false};
    {
        FunctionProcess waiter("SemaphoreWaiter", [&] {
            OSUtil::WaitSemaphore(semaphore);
            taken = true;
        });
        // The kill must hit a process that is already waiting, otherwise the test would not cover
        // the ending of a wait.
        ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetSemaphoreCount(semaphore) == -1; }));
        EXPECT_TRUE(OSUtil::KillProcess(waiter.Pid(), 5000));
    }
    EXPECT_FALSE(taken);
    // The wait that was given up no longer counts.
    EXPECT_EQ(0, OSUtil::GetSemaphoreCount(semaphore));
    OSUtil::DeleteSemaphore(semaphore);
}
