#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "Event.h"

TEST(EventTest, ManualResetStaysSetForEveryWaiter)
{
    Event event(Event::Reset::Manual, false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(-1));
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(EventTest, AutoResetReleasesOneWaiter)
{
    Event event(Event::Reset::Automatic, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(-1));
    setter.join();
    EXPECT_FALSE(event.IsSet());
}

TEST(EventTest, AStopEndsTheWait)
{
    Event event(Event::Reset::Manual, false);
    std::stop_source stop;
    std::thread stopper([&] { stop.request_stop(); });
    EXPECT_FALSE(event.Wait(-1, stop.get_token()));
    stopper.join();
}
