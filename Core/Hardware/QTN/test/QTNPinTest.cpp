/*
 * Tests QTNPulse and QTNLine against a recording driver, with manual timers and two peer processes
 * that receive the reports. A test calls a pin's handler inside the core, then compares the
 * register accesses, the triggers and the signals that came out. Reading these lists with take
 * also empties them, so each comparison covers what happened since the one before. Time passes
 * just when a test delivers an expiry itself.
 */
#include "AnaChannelSignal.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventSignal.h"
#include "ManualTimers.h"
#include "MoccaSignals.h"
#include "ProcessTestSupport.h"
#include "QTNDriver.h"
#include "QTNLine.h"
#include "QTNPulse.h"
#include "QTNSignals.h"
#include "QTNTestPeer.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// A driver that records what the pins do to the lines, as short texts, and shows all lines high.
class RecordingDriver : public QTNDriver
{
public:
    void write(uint32_t address, uint16_t value) override { add("write %x %u", address, value); }
    void read(uint32_t, uint16_t& word) override { word = lineWord; }
    void setBits(uint32_t address, uint16_t mask) override { add("set %x %x", address, mask); }
    void clearBits(uint32_t address, uint16_t mask) override { add("clear %x %x", address, mask); }
    bool isHardware() const override { return true; }
    void start() override {}
    void stop() override {}
    // The length counts as a signed 16-bit number: 32767 starts a pulse, 0x8000 becomes -32768 and
    // does not.
    bool startsPulse(uint16_t length) const override { return static_cast<int16_t>(length) > 0; }

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        // The swap empties the record under the lock, so the next take starts from nothing.
        taken.swap(done);
        return taken;
    }

private:
    void add(const char* format, uint32_t address, uint32_t value)
    {
        char text[48];
        std::snprintf(text, sizeof text, format, address, value);
        // The pins write from the core while the test reads from its own thread, so the list needs
        // the lock.
        std::lock_guard<std::mutex> lock(mutex);
        done.emplace_back(text);
    }

    std::mutex mutex;
    std::vector<std::string> done;

public:
    // What the line input shows.
    std::atomic<uint16_t> lineWord{ALL_LINES};
};

// Holds one core with a recording driver and at most one pulse pin and one static line, which the
// helpers below create on demand.
class QTNPinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.runPhases(EventController::PHASE_PREPARE);
        // The block takes over the driver here. The test keeps the raw pointer for reading, which
        // is valid until destroyForBlock.
        core.run([&] { QTNDriver::registerForBlock(driver); });
        // The peers take the names of the real receivers: line codes arrive at router, the remote
        // start at runTimer.
        init->registerProcess("AnaChannelRouter", router.pid());
        init->registerProcess("RunTimer", runTimer.pid());
        // The pins are created later and read this phase in their initPhase, so it has to be set
        // first.
        init->setPhase(1);
    }
    void TearDown() override
    {
        // The controller has handled every trigger sent before the core's configuration goes.
        (void)core.takeTriggers();
        core.run([&] {
            // The pins go before the driver and the configuration they work with, and inside the
            // core where they were created.
            pulse.reset();
            line.reset();
            QTNDriver::destroyForBlock();
            configuration.reset();
        });
        init->free();
    }

    // A pin of the start line (register 0x40020090, code 2, trigger 77) after its INIT phase 1.
    QTNPulse& StartPulse()
    {
        core.run([&] {
            pulse = std::make_unique<QTNPulse>("QTNStart", 3);
            pulse->initPhase(*init);
            pulse->configure(QTNDriver::PULSE_START, 2, 77, nullptr);
        });
        return *pulse;
    }
    // The ready line (mask 1, code 6, events 30/29 internal, 31/32 force) without bus reports.
    QTNLine& ReadyLine()
    {
        core.run([&] {
            line = std::make_unique<QTNLine>("QTNReady", 7);
            line->initPhase(*init);
            line->configure(0x01, 6, 0, 0, 30, 29, 31, 32, nullptr);
            // Keeps the bus quiet for the tests of forces and syncs; the test of the repeated
            // report switches it off again.
            line->setSkipCan(true);
        });
        return *line;
    }
    // The shutdown line (mask 2, code 3, low trigger 80, high trigger 81, events 33/35) with bus reports.
    QTNLine& ShutdownLine()
    {
        core.run([&] {
            line = std::make_unique<QTNLine>("QTNShutdown", 4);
            line->initPhase(*init);
            line->configure(0x02, 3, 80, 81, 33, 35, 0, 0, nullptr);
        });
        return *line;
    }
    // The timers of the pin number and kind set so far, the killed ones included.
    std::vector<ManualTimers::Timer> TimersOf(uint32_t pin, uint32_t kind)
    {
        std::vector<ManualTimers::Timer> found;
        for (const ManualTimers::Timer& timer : timers.Timers())
        {
            // The cookie joins both numbers: kind k of pin 4 is 1024 + k, kind k of pin 7 is 1792
            // + k.
            if (timer.cookie == pin * 256 + kind)
                found.push_back(timer);
        }
        return found;
    }
    void Expire(QTNPin& pin, const ManualTimers::Timer& timer)
    {
        // Cookie and handle are copied from the recorded timer, so the pin can tell an expiry of
        // the current timer from one of a replaced timer.
        core.run([&] { pin.onTimer(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1)); });
    }
    void Event(int32_t number)
    {
        // Goes to the static line, so ReadyLine or ShutdownLine must have been called before.
        core.run([&] { line->onEvent(new EventSignal(86, number, 0, -1, false)); });
    }
    void Level(QTNPin& pin, uint16_t mask, int32_t level)
    {
        core.run([&] { pin.onHardware(new QTNHardwareSignal(mask, level)); });
    }

    ManualTimers timers;
    // Declared ahead of core because the core's init lambda assigns it: the pointer must already
    // exist then, and it must outlive the core.
    std::unique_ptr<CoreConfiguration> configuration;
    ControllerBlock core{"QTNPinTestCore", [&](InitSignal&) {
                             configuration = std::make_unique<CoreConfiguration>("QTNPinTestCore");
                             configuration->SetType(4);
                         }};
    RecordingDriver* driver = new RecordingDriver();
    QTNTestPeer router{"QTNPinTestRouter"};
    QTNTestPeer runTimer{"QTNPinTestRunTimer"};
    InitSignal* init = new InitSignal(0, 1);
    std::unique_ptr<QTNPulse> pulse;
    std::unique_ptr<QTNLine> line;
};

// Follows one pulse of the module itself from the pull to its end: one register write, one trigger
// and one report with line code 2.
TEST_F(QTNPinTest, ACommandPulseRaisesItsTriggerAndReportsOnceAndItsEndClearsPulled)
{
    QTNPulse& start = StartPulse();
    core.run([&] { EXPECT_TRUE(start.pullHardware(50, QTNPulse::SOURCE_INSTRUCTION)); });
    EXPECT_EQ((std::vector<std::string>{"write 40020090 50"}), driver->take());
    EXPECT_EQ((std::vector<int32_t>{77}), core.takeTriggers());
    EXPECT_EQ((std::vector<int32_t>{2}), router.take(1));
    EXPECT_TRUE(start.isPulled());
    // Level 0 is the begin of the pulse. The pin is already pulled, so onHardware must not
    // announce it again.
    Level(start, 0x20, 0);
    EXPECT_TRUE(core.takeTriggers().empty()) << "the begin of its own pulse sends nothing further";
    Level(start, 0x20, 1);
    EXPECT_FALSE(start.isPulled());
    EXPECT_FALSE(start.isInPulse());
    EXPECT_EQ(0u, router.count());
}

// The trigger is still raised, since the module has to react to the pulse, but a report would send
// the news back to where it came from.
TEST_F(QTNPinTest, APulseThatAnotherModuleReportedSendsNoReportBack)
{
    QTNPulse& start = StartPulse();
    core.run([&] { start.onCan(new QTNCanSignal(2)); });
    EXPECT_EQ((std::vector<std::string>{"write 40020090 16"}), driver->take()) << "the global pulse length";
    EXPECT_EQ((std::vector<int32_t>{77}), core.takeTriggers());
    // Begin and end must add no report either, so the count is checked after the whole pulse.
    Level(start, 0x20, 0);
    Level(start, 0x20, 1);
    EXPECT_EQ(0u, router.count());
}

// Nothing is pulled here, so the announcement comes from onHardware at level 0. Two pulses give
// two triggers and two reports, which shows that the end of the first one resets the pin.
TEST_F(QTNPinTest, APulseOfAnotherPartyIsReportedOncePerPulse)
{
    QTNPulse& start = StartPulse();
    for (int pulseNumber = 0; pulseNumber < 2; ++pulseNumber)
    {
        Level(start, 0x20, 0);
        Level(start, 0x20, 1);
    }
    EXPECT_EQ((std::vector<int32_t>{77, 77}), core.takeTriggers());
    EXPECT_EQ((std::vector<int32_t>{2, 2}), router.take(2));
    EXPECT_TRUE(driver->take().empty());
}

// The CAN signal is dropped while skipCan is set. Without that the pin would already be pulled,
// and the pull after it would announce nothing.
TEST_F(QTNPinTest, WithSkipCanThePulseGoesToTheRunTimerInsteadOfTheBus)
{
    QTNPulse& start = StartPulse();
    core.run([&] {
        start.onSkipCan(new QTNSkipCanSignal(2, true));
        start.onCan(new QTNCanSignal(2));  // ignored
        EXPECT_TRUE(start.pullHardware(20, QTNPulse::SOURCE_EVENT));
    });
    // The run timer receives -1 for the remote start, and the router gets no line code.
    EXPECT_EQ((std::vector<int32_t>{-1}), runTimer.take(1));
    EXPECT_EQ(0u, router.count());
}

// A length the FPGA starts no channel with (not positive as a signed 16-bit number) starts nothing and
// leaves the pin free for its next pulse.
TEST_F(QTNPinTest, ALengthThatStartsNoPulseChangesNothing)
{
    QTNPulse& start = StartPulse();
    // As signed numbers these are 0, -32768 and -1: zero, the lowest value and the one just below
    // zero.
    for (uint16_t length : {uint16_t{0}, uint16_t{0x8000}, uint16_t{65535}})
    {
        SCOPED_TRACE(length);
        core.run([&] { EXPECT_FALSE(start.pullHardware(length, QTNPulse::SOURCE_INSTRUCTION)); });
        EXPECT_FALSE(start.isPulled());
    }
    EXPECT_TRUE(driver->take().empty());
    EXPECT_TRUE(core.takeTriggers().empty());
    // The largest positive length still works, which also proves that the refused ones left no
    // flag set.
    core.run([&] { EXPECT_TRUE(start.pullHardware(32767, QTNPulse::SOURCE_INSTRUCTION)); });
    EXPECT_EQ((std::vector<std::string>{"write 40020090 32767"}), driver->take());
}

// The force is a count: event 31 adds one and event 32 takes one away. The line is pulled again
// just when the count is back at 0 and the internal reason still stands.
TEST_F(QTNPinTest, AForcedReadyLineStaysReleasedAndIsPulledAgainWhenTheForceEnds)
{
    QTNLine& ready = ReadyLine();
    Event(30);
    // The clear mask names the bits to keep, so fffe pulls bit 0 low.
    EXPECT_EQ((std::vector<std::string>{"clear 40020088 fffe"}), driver->take());
    Event(31);
    Event(31);
    EXPECT_EQ((std::vector<std::string>{"set 40020088 1", "set 40020088 1"}), driver->take());
    Event(32);
    EXPECT_TRUE(driver->take().empty()) << "one force still holds it released";
    // The count drops from 1 to 0 here, and the pull that event 30 asked for takes effect again.
    Event(32);
    EXPECT_EQ((std::vector<std::string>{"clear 40020088 fffe"}), driver->take());
    // One event more than there were forces must not push the count to -1, or the next force would
    // be lost.
    Event(32);
    EXPECT_EQ(0, ready.getState().getForce()) << "the force never goes below 0";
    EXPECT_EQ(0u, router.count()) << "skip CAN";
}

TEST_F(QTNPinTest, TheSyncsOfAStaticLineFollowItsConfiguration)
{
    QTNLine& ready = ReadyLine();
    core.run([&] { ready.setSyncs(43004, 43005); });
    EXPECT_EQ(43004, ready.getLowSync());
    EXPECT_EQ(43005, ready.getHighSync());
}
// A bus report holds the shutdown line for 5000 ms after the last report; then the line is released
// and read again 200 ms later, and a line still low is some other party's.
TEST_F(QTNPinTest, AReportedShutdownLineIsHeldUntilTheReportsStopAndCheckedAfterItsRelease)
{
    QTNLine& shutdown = ShutdownLine();
    core.run([&] { shutdown.onCan(new QTNCanSignal(3)); });
    EXPECT_EQ((std::vector<std::string>{"clear 40020088 fffd"}), driver->take());
    // The line goes low for a reason that came from the bus, and its low trigger 80 is raised.
    EXPECT_EQ((std::vector<int32_t>{80}), core.takeTriggers());
    core.run([&] { shutdown.onCan(new QTNCanSignal(3)); });
    EXPECT_TRUE(driver->take().empty()) << "a further report only renews the hold";
    std::vector<ManualTimers::Timer> holds = TimersOf(4, QTNLine::TIMER_CAN_RECEIVE);
    // Each report sets a hold timer of its own; the second report kills the first timer.
    ASSERT_EQ(2u, holds.size());
    EXPECT_TRUE(holds[0].killed);
    EXPECT_EQ(QTNLine::CAN_RECEIVE_MS, holds[1].timeMs);
    // Plays an expiry that was already on its way when its timer was killed. Its handle no longer
    // matches, so the line stays held.
    Expire(shutdown, holds[0]);
    EXPECT_TRUE(driver->take().empty()) << "the expiry of a renewed hold is dropped";

    // Set before the hold expires, so that the check after the release reads bit 1 as low.
    driver->lineWord = QTNDriver::ALL_LINES & ~0x02;  // another party holds the line
    Expire(shutdown, holds[1]);
    EXPECT_EQ((std::vector<std::string>{"set 40020088 2"}), driver->take());
    EXPECT_FALSE(shutdown.getState().getCanReceived());
    // The release itself starts this timer: the line is not judged at once but when the check
    // expires.
    std::vector<ManualTimers::Timer> checks = TimersOf(4, QTNLine::TIMER_LINE_CHECK);
    ASSERT_EQ(1u, checks.size());
    EXPECT_EQ(QTNLine::LINE_CHECK_MS, checks[0].timeMs);
    Expire(shutdown, checks[0]);
    // The module holds the line no longer, so the low level is put down to the hardware and
    // announced like any pull from outside.
    EXPECT_TRUE(shutdown.getState().getHardware());
    EXPECT_EQ((std::vector<int32_t>{80}), core.takeTriggers()) << "the line low through another party";
    EXPECT_EQ((std::vector<int32_t>{3}), router.take(1)) << "which this module reports";
}

// While the module holds the ready line for its own reason, the line's report goes out at once and again
// at every expiry of the 2000 ms repeat, until the line word shows the line high.
TEST_F(QTNPinTest, AnInternallyHeldLineRepeatsItsReportUntilTheLineIsHighAgain)
{
    QTNLine& ready = ReadyLine();
    // ReadyLine switches the bus reports off, but this test is about them.
    core.run([&] { ready.setSkipCan(false); });
    Event(30);
    EXPECT_EQ((std::vector<int32_t>{6}), router.take(1));
    std::vector<ManualTimers::Timer> repeats = TimersOf(7, QTNLine::TIMER_CAN_REPEAT);
    ASSERT_EQ(1u, repeats.size());
    EXPECT_EQ(QTNLine::CAN_REPEAT_MS, repeats[0].timeMs);
    // A repetition of -1 keeps the timer running, so the same handle may expire again and again.
    EXPECT_EQ(-1, repeats[0].repetition);
    Expire(ready, repeats[0]);
    Expire(ready, repeats[0]);
    EXPECT_EQ((std::vector<int32_t>{6, 6}), router.take(2));
    // The hardware confirms the module's own pull, which must not start a second series of
    // reports.
    Level(ready, 0x01, 0);
    EXPECT_EQ(0u, router.count()) << "already transmitting";
    // Ends the internal reason; the high level that follows is what stops the repeat timer.
    Event(29);
    Level(ready, 0x01, 1);
    EXPECT_TRUE(TimersOf(7, QTNLine::TIMER_CAN_REPEAT)[0].killed);
    Expire(ready, repeats[0]);
    EXPECT_EQ(0u, router.count()) << "an expiry after the stop is dropped";
}
}  // namespace
