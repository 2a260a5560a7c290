#include "InterruptController.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

std::thread::id handlerThread;

int answerSeven()
{
    handlerThread = std::this_thread::get_id();
    return 7;
}

int answerOne()
{
    return 1;
}

TEST(InterruptControllerTest, ARequestRunsTheSourcesHandlerOnTheCallersThread)
{
    PanicRecorder panics;
    InterruptController controller;
    controller.init();
    EXPECT_EQ(0, InterruptController::requestInterrupt(3, 0));
    EXPECT_EQ(1, InterruptController::installHandler(4, &answerSeven, 3));
    EXPECT_EQ(7, InterruptController::requestInterrupt(3, 0));
    EXPECT_EQ(std::this_thread::get_id(), handlerThread);
    EXPECT_EQ(1, InterruptController::removeHandler(4, 3));
    EXPECT_EQ(0, InterruptController::requestInterrupt(3, 0));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(InterruptControllerTest, MisusesPanicAndChangeNothing)
{
    PanicRecorder panics;
    EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 0));
    EXPECT_EQ(Strings{"InterruptController not initialized"}, panics.Texts());
    {
        InterruptController controller;
        EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 0));
        controller.init();
        EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 32));
        EXPECT_EQ(0, InterruptController::removeHandler(0, 32));
        EXPECT_EQ(0, InterruptController::requestInterrupt(32, 0));
        EXPECT_EQ(1, InterruptController::removeHandler(0, 5));
        // The table is kept by source: the same source on another unit is the same entry.
        EXPECT_EQ(1, InterruptController::installHandler(4, &answerOne, 5));
        EXPECT_EQ(1, InterruptController::installHandler(7, &answerSeven, 5));
        EXPECT_EQ(7, InterruptController::requestInterrupt(5, 0));
        {
            InterruptController second;
        }
        EXPECT_EQ(Strings({"InterruptController not initialized", "SimulatedInterruptController not initialized",
                           "invalid source", "invalid source", "invalid source", "source not active",
                           "source already active", "2nd instance of InterruptController"}),
                  panics.Texts());
    }
    // The controller's end takes its handlers with it.
    InterruptController next;
    next.init();
    EXPECT_EQ(0, InterruptController::requestInterrupt(5, 0));
}
}  // namespace
