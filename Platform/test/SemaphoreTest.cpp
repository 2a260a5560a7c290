#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "Semaphore.h"

TEST(SemaphoreTest, CountsWithinItsMaximum)
{
    Semaphore semaphore(1, 3);
    EXPECT_EQ(semaphore.GetCount(), 1);
    EXPECT_TRUE(semaphore.Release(2));
    EXPECT_FALSE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_EQ(semaphore.GetCount(), 3);
    for (int taken = 0; taken < 3; ++taken)
        EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_FALSE(semaphore.Wait(0));
    EXPECT_EQ(Semaphore(5, 2).GetCount(), 2);
    EXPECT_EQ(Semaphore(-1, 2).GetCount(), 0);
}

TEST(SemaphoreTest, TimedWaitEndsAfterItsTime)
{
    Semaphore semaphore(0, 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.Wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(SemaphoreTest, AReleaseWakesAWaiter)
{
    Semaphore semaphore(0, 1);
    std::thread releaser([&] { semaphore.Release(); });
    EXPECT_TRUE(semaphore.Wait(-1));
    releaser.join();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(SemaphoreTest, AStopEndsTheWait)
{
    Semaphore semaphore(0, 1);
    std::stop_source stop;
    std::thread stopper([&] { stop.request_stop(); });
    EXPECT_FALSE(semaphore.Wait(-1, stop.get_token()));
    stopper.join();
    // A count that is there is still taken.
    semaphore.Release();
    EXPECT_TRUE(semaphore.Wait(-1, stop.get_token()));
    EXPECT_EQ(semaphore.GetCount(), 0);
}
