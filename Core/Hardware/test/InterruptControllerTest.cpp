/*
 * Checks how interrupts reach their handlers, first through the controller's static calls and then
 * through the processes behind the simulated implementation. A handler run by requestInterrupt
 * answers its caller directly, whereas a deferred signal passes from the timeout process to a unit
 * process, whose thread appends to the shared delivered list that the tests poll. The static calls
 * act on one current implementation, so results depend on when a controller is constructed,
 * initialized and ended. The last test runs the same calls against the hardware implementation.
 */
#include "BiosDriver.h"
#include "CoreConfiguration.h"
#include "HardwareInterruptController.h"
#include "HardwareTestSupport.h"
#include "InterruptController.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SimulatedInterruptController.h"
#include "SimulatedInterruptSignal.h"
#include "SimulatedInterruptTimeoutProcess.h"
#include "SimulatedInterruptUnit.h"

#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Set by answerSeven and compared after the request. It needs no lock as long as the handler runs
// on the thread that made the request, which is what the first test checks.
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
    // A source without a handler answers 0 and raises no panic; once one is installed, the
    // handler's own return value comes back.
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
    // No controller exists yet, so the static call itself panics. The next install finds a
    // controller that was constructed but not initialized, and gets the implementation's panic
    // instead.
    EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 0));
    EXPECT_EQ(Strings{"InterruptController not initialized"}, panics.Texts());
    {
        InterruptController controller;
        EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 0));
        controller.init();
        // Source 32 is out of range for all three calls, and each adds its own "invalid source" to
        // the list below.
        EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 32));
        EXPECT_EQ(0, InterruptController::removeHandler(0, 32));
        EXPECT_EQ(0, InterruptController::requestInterrupt(32, 0));
        // Removing a source that has no handler panics with "source not active" but still returns
        // 1, unlike the refused calls above.
        EXPECT_EQ(1, InterruptController::removeHandler(0, 5));
        // The table is kept by source: the same source on another unit is the same entry.
        EXPECT_EQ(1, InterruptController::installHandler(4, &answerOne, 5));
        // Source 5 is already taken, so this panics, yet it returns 1 and the new handler replaces
        // the old one: the request below answers 7, not 1.
        EXPECT_EQ(1, InterruptController::installHandler(7, &answerSeven, 5));
        EXPECT_EQ(7, InterruptController::requestInterrupt(5, 0));
        {
            // Constructing a second controller is enough for the panic; init is not needed.
            InterruptController second;
        }
        // The texts are compared while the outer controller still lives, because its end, coming
        // after that of the second one, can add a further panic.
        EXPECT_EQ(Strings({"InterruptController not initialized", "SimulatedInterruptController not initialized",
                           "invalid source", "invalid source", "invalid source", "source not active",
                           "source already active", "2nd instance of InterruptController"}),
                  panics.Texts());
    }
    // The controller's end takes its handlers with it.
    InterruptController next;
    next.init();
    // Source 5 still had answerSeven when the previous controller ended, so a 0 here proves the
    // table started empty.
    EXPECT_EQ(0, InterruptController::requestInterrupt(5, 0));
}
// A request before the controller's start answers 0 and panics nothing (the FPGA's step may run
// first); installing and removing keep their panic.
TEST(InterruptControllerTest, BeforeItsStartARequestIsDroppedSilently)
{
    PanicRecorder panics;
    InterruptController controller;
    EXPECT_EQ(0, InterruptController::requestInterrupt(6, 0));
    // Source 40 would be an invalid source after init. Before it the request is dropped ahead of
    // the range check, so this stays silent too.
    EXPECT_EQ(0, InterruptController::requestInterrupt(40, 0));
    EXPECT_TRUE(panics.Texts().empty());
    EXPECT_FALSE(InterruptController::isRunning());
    EXPECT_EQ(0, InterruptController::removeHandler(uint8_t{0}, 6));
    EXPECT_EQ(Strings{"SimulatedInterruptController not initialized"}, panics.Texts());
}

TEST(InterruptControllerTest, TheEndOfTheLastControllerWithoutOnePanics)
{
    PanicRecorder panics;
    // Held by pointer so that the test decides when the first controller ends, which must be after
    // the second one has gone.
    auto controller = std::make_unique<InterruptController>();
    {
        InterruptController second;  // replaces the first one's implementation
    }
    // The second controller took the current implementation with it, so the first one finds none
    // left to end.
    controller.reset();
    EXPECT_EQ(Strings({"2nd instance of InterruptController", "no instance of InterruptController"}), panics.Texts());
}

// In a core the start makes the unit processes, each serving its units, and the timeout process.
TEST(InterruptControllerTest, TheStartInACoreMakesTheUnitProcessesAndTheTimeoutProcess)
{
    TestCore core("InterruptCore", 2);
    InterruptController controller;
    // The processes belong to the core, so init has to run inside it; the tests above call init
    // outside any core.
    core.Run([&] { controller.init(); });
    struct Case
    {
        int32_t unit;
        const char* process;
    };
    // Units 0 to 3 have a process each, 4 and 6 share SimSINT, and 7 and 12 share SimWINT. The
    // units 13 and -1 lie just outside the range and give the pid -1.
    const Case cases[] = {{0, "SimIRQ0"}, {1, "SimIRQ1"}, {2, "SimIRQ2"},  {3, "SimIRQ3"},  {4, "SimSINT"},
                          {6, "SimSINT"}, {7, "SimWINT"}, {12, "SimWINT"}, {13, nullptr}, {-1, nullptr}};
    auto* simulated = dynamic_cast<SimulatedInterruptController*>(InterruptController::getImplementation());
    ASSERT_NE(nullptr, simulated);
    const SimulatedInterruptController& implementation = *simulated;
    for (const Case& each : cases)
    {
        const int32_t pid = implementation.getUnitPid(each.unit);
        if (each.process == nullptr)
            EXPECT_EQ(-1, pid) << each.unit;
        else
            EXPECT_EQ(each.process, OSUtil::GetProcessName(pid)) << each.unit;
    }
    ASSERT_NE(nullptr, implementation.getTimeoutProcess());
    EXPECT_EQ("SimulatedInterruptTimeoutProcess", OSUtil::GetProcessName(implementation.getTimeoutProcess()->GetPid()));
    EXPECT_EQ(1, InterruptController::installHandler(7, &answerOne, 9));
    // A source is served by the process of the unit it was installed on: source 9 on unit 7 leads
    // to SimWINT.
    EXPECT_EQ(implementation.getUnitPid(7), implementation.getSourcePid(9));
}

// Guards delivered, which the unit process's thread writes while the test thread reads it.
std::mutex deliveredLock;
std::vector<std::string> delivered;  // which handler ran, on which process

// The letter is a template argument because the signal takes a plain function, which cannot carry
// a name along. Run on SimWINT, deliver<'A'> records "A@SimWINT".
template <char NAME> void deliver(SimulatedInterruptSignal&)
{
    std::lock_guard<std::mutex> guard(deliveredLock);
    delivered.push_back(std::string(1, NAME) + "@" + OSUtil::GetProcessName(OSUtil::GetCurrentPid()));
}

// Returns a copy, so callers can compare it without holding the lock while more signals arrive.
std::vector<std::string> Delivered()
{
    std::lock_guard<std::mutex> guard(deliveredLock);
    return delivered;
}

// The timeout process, not started, is driven by the test: its handler and its ticks. The signals go on
// to a unit process, which runs their handlers.
TEST(InterruptControllerTest, DeferredSignalsAreDeliveredByDueTimeAndThoseOfOneDueTimeAllArrive)
{
    // The list is shared by the tests of this file, so entries of an earlier one would upset the
    // counts.
    delivered.clear();
    TestCore core("DeferredInterruptCore", 2);
    std::unique_ptr<SimulatedInterruptUnit> unit;
    std::unique_ptr<SimulatedInterruptTimeoutProcess> timeout;
    core.Run([&] {
        unit = std::make_unique<SimulatedInterruptUnit>("SimWINT");
        unit->Start();
        timeout = std::make_unique<SimulatedInterruptTimeoutProcess>();
    });
    const int32_t target = unit->GetPid();
    core.Run([&] {
        timeout->sigHandler(new SimulatedInterruptSignal(&deliver<'A'>, target, 10));
        timeout->sigHandler(new SimulatedInterruptSignal(&deliver<'B'>, target, 10));
        timeout->sigHandler(new SimulatedInterruptSignal(&deliver<'C'>, target, 5));
        // A delay of 0 is passed on at once without a tick, which leaves A, B, C and E pending.
        timeout->sigHandler(new SimulatedInterruptSignal(&deliver<'D'>, target, 0));
        timeout->sigHandler(new SimulatedInterruptSignal(&deliver<'E'>, target, 1000));
    });
    EXPECT_TRUE(WaitUntil([] { return Delivered().size() == 1; }));
    EXPECT_EQ(4u, timeout->pendingCount());
    // Each row holds everything delivered so far. The first tick adds nothing, the second brings C
    // with its delay of 5, and the third brings A and B, both due at 10, in the order they were
    // sent.
    const std::vector<std::pair<int, std::vector<std::string>>> ticks = {
        {1, {"D@SimWINT"}},
        {2, {"D@SimWINT", "C@SimWINT"}},
        {3, {"D@SimWINT", "C@SimWINT", "A@SimWINT", "B@SimWINT"}},
    };
    for (const auto& [tick, lines] : ticks)
    {
        const std::vector<std::string>& expected = lines;  // a lambda of clang 14 cannot take a binding
        core.Run([&] { timeout->tick(); });
        // The handlers run on the unit's thread, so the tick may return before they have recorded
        // anything.
        EXPECT_TRUE(WaitUntil([&] { return Delivered().size() == expected.size(); })) << tick;
        EXPECT_EQ(expected, Delivered()) << tick;
    }
    // The signal still waiting goes with the process.
    EXPECT_EQ(1u, timeout->pendingCount());
    // The timeout process goes first because it sends to the unit. The unit's process is then
    // killed and waited for before its object is freed, so its thread cannot use a deleted object.
    core.Run([&] {
        timeout.reset();
        EXPECT_TRUE(OSUtil::KillProcess(unit->GetPid(), OSUtil::WAIT_INFINITE));
        unit.reset();
    });
}

// With nothing waiting the running process rests; each delayed signal wakes it, and its ticks start again
// and deliver the signal once its delay has passed.
TEST(InterruptControllerTest, AStartedProcessDeliversEachDelayedSignalThatComesWhileItRests)
{
    delivered.clear();
    TestCore core("RestingInterruptCore", 2);
    std::unique_ptr<SimulatedInterruptUnit> unit;
    std::unique_ptr<SimulatedInterruptTimeoutProcess> timeout;
    core.Run([&] {
        // The timed processes tick once the core has opened its interrupts.
        CoreConfiguration::Current()->SetInterruptsOpen(true);
        unit = std::make_unique<SimulatedInterruptUnit>("SimWINT");
        unit->Start();
        timeout = std::make_unique<SimulatedInterruptTimeoutProcess>();
        timeout->Start();
    });
    // The second round matters most: by then the list of waiting signals has run empty, and G has
    // to start the ticks again.
    for (const char* expected : {"F@SimWINT", "G@SimWINT"})
    {
        const size_t before = Delivered().size();
        core.Run([&] {
            // The delay of three periods makes the signal wait in the timeout process instead of
            // being passed on at once.
            OSUtil::Send(new SimulatedInterruptSignal(expected[0] == 'F' ? &deliver<'F'> : &deliver<'G'>,
                                                      unit->GetPid(), 3 * SimulatedInterruptTimeoutProcess::PERIOD_MS),
                         timeout->GetPid());
        });
        ASSERT_TRUE(WaitUntil([&] { return Delivered().size() == before + 1; })) << expected;
        EXPECT_EQ(expected, Delivered().back());
    }
    core.Run([&] {
        timeout.reset();
        EXPECT_TRUE(OSUtil::KillProcess(unit->GetPid(), OSUtil::WAIT_INFINITE));
        unit.reset();
    });
}

TEST(InterruptControllerTest, TheBoardsControllerWritesHandlersToItsBiosDriverAndRefusesRequests)
{
    PanicRecorder panics;
    {
        // The argument true selects the hardware implementation, which the cast below confirms.
        InterruptController controller(true);
        EXPECT_EQ(0, InterruptController::installHandler(0, &answerOne, 0));
        controller.init();
        EXPECT_TRUE(InterruptController::isRunning());
        auto* board = dynamic_cast<HardwareInterruptController*>(InterruptController::getImplementation());
        ASSERT_NE(nullptr, board);
        EXPECT_STREQ("INTCTL", board->getDriver()->getName());
        EXPECT_EQ(1, InterruptController::installHandler(uint8_t{1}, &answerOne, 18));
        EXPECT_EQ(1, InterruptController::removeHandler(1, 18));
        EXPECT_EQ(0, InterruptController::removeHandler(1, 32));
        // Source 18 is within range, so this refusal concerns the request itself: the hardware
        // implementation takes none from software.
        EXPECT_EQ(0, InterruptController::requestInterrupt(18, 0));
    }
    // The three texts come from the install before init, the removal of source 32 and the request.
    // The valid install and removal of source 18 add none.
    EXPECT_EQ(Strings({"InterruptController: not initialized", "InterruptController: unknown source",
                       "RequestInterrupt not allowed for hardware"}),
              panics.Texts());
}
}  // namespace
