/*
 * Drives an input line through waits, subscriptions, level queries and events, and checks what it
 * asks of the hardware and what it sends back. The line is used in a process of the block, while
 * its completions and answered queries go as signals to a sink process with a thread of its own. A
 * test therefore waits until a number of signals has arrived and only then reads what the sink
 * recorded.
 */
#include "GpioInputPin.h"

#include "ControllerBlock.h"
#include "EventController.h"
#include "ProcessTestSupport.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// The resolver is a plain function and cannot capture the fixture, so the sink's pid is kept at
// namespace scope; it is atomic because SetUp writes it outside the block's process.
std::atomic<int32_t> syncSink{0};

int32_t resolveToSink(SyncSignal&)
{
    return syncSink;
}

// An input line whose hardware calls are recorded.
class RecordedInput : public GpioInputPin
{
public:
    RecordedInput() : GpioInputPin(3, 0) {}

    std::vector<std::string> calls;

protected:
    void setEdgeReporting(bool on) override { calls.push_back(on ? "reporting on" : "reporting off"); }
    void requestLevel() override { calls.push_back("level?"); }
};

// A line in a block with an event controller, used from a process of the block; completions (sync
// number n) and answered queries go to a recording process.
class GpioInputPinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        syncSink = sink.pid;
        SyncSignal::setSyncResolver(&resolveToSink);
        sinkProcess.onSignal = [this](SigBase* signal) {
            if (auto* sync = signalCast<SyncSignal>(signal))
                completed.push_back(sync->getSyncNumber());
            else if (auto* query = signalCast<TotabSignal>(signal))
                answered.push_back(query->getAck());
            signal->free();
        };
        core.runPhases(EventController::PHASE_PREPARE);
    }
    void TearDown() override
    {
        // The line goes away in the block, where it was made, and while the resolver is still set.
        core.run([&] { pin.reset(); });
        SyncSignal::setSyncResolver(nullptr);
    }

    void On(const std::function<void(RecordedInput&)>& body)
    {
        // The line is made on first use and then kept, so waits, subscribers and recorded calls
        // carry over from one On to the next within a test.
        core.run([&] {
            if (pin == nullptr)
                pin = std::make_unique<RecordedInput>();
            body(*pin);
        });
    }
    // The sync numbers completed, once count signals have reached the sink.
    std::vector<int32_t> Completed(size_t count)
    {
        // The count runs over all signals since the start of the test, answered queries included,
        // so repeated calls need a running total.
        EXPECT_TRUE(sinkProcess.WaitForCount(count));
        return completed;
    }

    static SyncSignal* Sync(int32_t number) { return new SyncSignal(true, number, 0); }

    RecordingProcess sinkProcess;
    ScopedProcess sink{sinkProcess, "GpioInputTestSink"};
    // Written by the sink's thread before it counts the signal, read after WaitForCount.
    std::vector<int32_t> completed;
    std::vector<int32_t> answered;
    ControllerBlock core{"GpioInputTestCore"};
    std::unique_ptr<RecordedInput> pin;
};

// The waits for the edge itself complete before those for the level it leads to: a rising edge
// gives sync 3, then sync 1.
TEST_F(GpioInputPinTest, AnEdgeCompletesTheWaitsOfItsEdgeAndOfTheLevelItReaches)
{
    const struct
    {
        uint32_t edge;
        std::vector<int32_t> completed;
    } cases[] = {
        {GpioInputPin::RISING, {3, 1}},
        {GpioInputPin::FALLING, {4, 2}},
    };
    size_t total = 0;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.edge);
        // The sink is idle here, since the pass before has waited for all four of its signals.
        completed.clear();
        On([&](RecordedInput& line) {
            // Sync 1 waits for high, 2 for low, 3 for a rising edge, 4 for a falling edge.
            for (uint32_t kind = 0; kind < GpioInputPin::WAIT_KINDS; ++kind)
                line.addWait(kind, Sync(static_cast<int32_t>(kind) + 1), 0);
            line.edge(each.edge);
        });
        total += 2;
        EXPECT_EQ(each.completed, Completed(total));
        On([](RecordedInput& line) {
            line.stopWaits(GpioInputPin::HIGH);
            line.stopWaits(GpioInputPin::LOW);
            line.stopWaits(GpioInputPin::RISING);
            line.stopWaits(GpioInputPin::FALLING);
        });
        // Stopping a wait also sends its signal. After a rising edge these are the waits for low
        // and for a falling edge, so each pass adds 2 + 2 signals.
        total += 2;
        EXPECT_TRUE(sinkProcess.WaitForCount(total));
    }
}

TEST_F(GpioInputPinTest, EdgeReportingIsOnOnlyWhileAWaitASubscriberOrTheEventsFlagNeedIt)
{
    // Only the first need switches reporting on and only the end of the last one switches it off.
    // Here the events flag outlasts the wait and the subscriber, and then two subscribers share
    // one on and one off, which makes four calls in all.
    On([](RecordedInput& line) {
        line.addWait(GpioInputPin::HIGH, nullptr, 0);
        line.subscribe(0x8001);
        line.setEvents(true);
        line.stopWaits(GpioInputPin::HIGH);
        line.unsubscribe(0x8001);
        // This client never subscribed, so letting it go changes nothing.
        line.unsubscribe(0x8002);
        EXPECT_TRUE(line.isReporting());
        line.setEvents(false);
        EXPECT_FALSE(line.isReporting());
        line.subscribe(0x8001);
        line.subscribe(0x8002);
        line.unsubscribe(0x8001);
        line.unsubscribe(0x8002);
        EXPECT_EQ((std::vector<std::string>{"reporting on", "reporting off", "reporting on", "reporting off"}),
                  line.calls);
    });
}

// A wait of t ms times out at tick ceil(t / 100) with error 62 and is not completed; one of 0 never does.
TEST_F(GpioInputPinTest, AWaitTimesOutByTheTickWithAnErrorAndIsNotCompleted)
{
    On([](RecordedInput& line) {
        line.addWait(GpioInputPin::RISING, Sync(1), 250);
        line.addWait(GpioInputPin::RISING, Sync(2), 0);
        // The limited wait decides the answer although an unlimited one is pending too; 0 means
        // that no wait of the kind exists.
        EXPECT_EQ(250, line.shortestRemaining(GpioInputPin::RISING));
        EXPECT_EQ(0, line.shortestRemaining(GpioInputPin::FALLING));
        line.tick();
        line.tick();
        EXPECT_EQ(50, line.shortestRemaining(GpioInputPin::RISING));
        line.tick();
        // The third tick takes more than the 50 ms left, so sync 1 times out; -1 tells that only
        // the unlimited wait remains.
        EXPECT_EQ(-1, line.shortestRemaining(GpioInputPin::RISING));
    });
    EXPECT_EQ((std::vector<std::string>{"E62,0"}), core.events().Take(1));
    On([](RecordedInput& line) { line.edge(GpioInputPin::RISING); });
    EXPECT_EQ((std::vector<int32_t>{2}), Completed(1));
}

// Minutes of up to 99999.99 are held whole: the longest wait still counts down and times out.
TEST_F(GpioInputPinTest, TheLongestWaitIsHeldWhole)
{
    // Hundredths of a minute are 600 ms each, which gives 5999999400 ms. That exceeds 32 bits, so
    // the product is already formed in 64 bits.
    const int64_t longest = int64_t{9999999} * 600;
    On([&](RecordedInput& line) {
        line.addWait(GpioInputPin::HIGH, nullptr, longest);
        line.tick();
        EXPECT_EQ(longest - 100, line.shortestRemaining(GpioInputPin::HIGH));
    });
}

TEST_F(GpioInputPinTest, EveryPendingLevelQueryIsAnsweredWhenTheLevelComes)
{
    On([&](RecordedInput& line) {
        for (int i = 0; i < 2; ++i)
        {
            auto* query = new TotabSignal(16711);
            query->setSender(sink.pid);
            line.queryLevel(query);
        }
        line.addWait(GpioInputPin::HIGH, Sync(7), 0);
        line.levelReport(GpioInputPin::HIGH);
        // Each query asks the hardware itself, yet one report answers both. The same report
        // completes the wait for high, which ends the only need for reporting.
        EXPECT_EQ((std::vector<std::string>{"level?", "level?", "reporting on", "reporting off"}), line.calls);
    });
    EXPECT_TRUE(sinkProcess.WaitForCount(3));
    EXPECT_EQ((std::vector<int32_t>{1, 1}), answered);
    EXPECT_EQ((std::vector<int32_t>{7}), completed);
}

TEST_F(GpioInputPinTest, AnEdgeIsAnEventWithTheEventsFlagAndAnUnknownKindChangesNothing)
{
    On([](RecordedInput& line) {
        line.addWait(GpioInputPin::HIGH, nullptr, 0);
        // Neither 7 nor 5 is a wait kind, so the wait for high must stay pending.
        line.edge(7);
        line.levelReport(5);
        EXPECT_EQ(-1, line.shortestRemaining(GpioInputPin::HIGH));
        line.setEvents(true);
        line.edge(GpioInputPin::RISING);
        line.edge(GpioInputPin::FALLING);
        line.setEvents(false);
        line.edge(GpioInputPin::RISING);
    });
    EXPECT_EQ((std::vector<std::string>{"V11100,3", "V11101,3"}), core.events().Take(2));
}
}  // namespace
