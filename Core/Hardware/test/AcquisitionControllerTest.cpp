/*
 * Drives the acquisition controller tick by tick on a test core and checks what reaches its
 * clients and a destination process. A test configures the raw data, defines channels, attaches
 * clients and calls Start, in that order and inside core.Run; after that each tick lets the due
 * channels fire. A firing has the clients fill a signal, which travels to the destination, and
 * collectChannelSignal hands it back so that the clients read their values and the pool gets it
 * again. The destination runs as its own process, so the tests poll with WaitUntil before they
 * compare. The last test uses a signal directly, without the controller.
 */
#include "AcquisitionChannelClient.h"
#include "AcquisitionChannelSignal.h"
#include "AcquisitionChannel.h"
#include "AcquisitionController.h"
#include "AsyncTraceLines.h"
#include "HardwareTestSupport.h"
#include "OSUtil.h"
#include "PanicRecorder.h"
#include "RunnableObject.h"
#include "SignalType.h"
#include "TraceProbeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <mutex>
#include <optional>
#include <vector>

namespace
{
// A client that pushes a tick number and its id, and records what it reads back.
class CountingClient : public AcquisitionChannelClient
{
public:
    explicit CountingClient(int32_t id) : id(id) {}
    void fill(AcquisitionChannelSignal* signal) override
    {
        // The post-increment makes the first signal carry 0, so the received pairs show both the
        // number of the firing and the client that filled it.
        signal->push(fills++);
        signal->push(id);
    }
    void consume(AcquisitionChannelSignal* signal) override
    {
        // Reads in the order fill pushed, so a client must take out exactly as many values as it
        // put in: with several clients on a channel, one read too few would shift the values of
        // the next client.
        const int32_t fill = signal->next();
        const int32_t who = signal->next();
        // Signals are collected in the destination's process while the test's thread polls
        // Received, so both sides take the lock.
        std::lock_guard<std::mutex> guard(mutex);
        received.push_back({fill, who});
    }
    // Hands out a copy, so a test can compare it after the lock is released while further signals
    // still come in.
    std::vector<std::pair<int32_t, int32_t>> Received()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }

    int32_t id;
    int32_t fills = 0;  // touched in the tick's process only

private:
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> received;
};

// The destination process (which plays the raw-data timer as well): collects every channel signal, or
// keeps it when told to; it records the words each signal came with.
class Destination : public RunnableObject
{
public:
    // Sends a signal one of three ways: a channel signal is kept or handed back to the controller,
    // and a signal of another type is freed. The words are recorded before arrived goes up, so a
    // test that has waited for the count finds them complete.
    void sigHandler(SigBase* signal) override
    {
        if (auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal))
        {
            {
                // The words are copied out now because they do not outlast the signal's release:
                // free() puts the flag word back to 0.
                std::lock_guard<std::mutex> guard(mutex);
                words.push_back({channelSignal->getChannelId(), channelSignal->GetFlagWord(),
                                 channelSignal->GetForwardPid(), channelSignal->getHeaderWord()});
            }
            // Attached before the signal is handed back, since the controller sees the signal for
            // the last time in collectChannelSignal.
            if (stamp)
                channelSignal->SetTimeStamp(stamp);
            if (keep.load())
            {
                // Kept before it is counted: the test reads the kept signals once the count is reached.
                kept.push_back(channelSignal);
                arrived.fetch_add(1);
                return;
            }
            // Counts arrivals, not collections: the clients have not read the signal yet at this
            // point. A test that needs their values waits on Received instead.
            arrived.fetch_add(1);
            // Passes the signal back for good. The clients read it in this call and it can then be
            // fired again, so it must be neither freed nor touched here afterwards.
            AcquisitionController::instance()->collectChannelSignal(channelSignal);
            return;
        }
        signal->free();
    }
    // Signals still held when the controller is gone delete themselves.
    ~Destination() override
    {
        for (AcquisitionChannelSignal* signal : kept)
            signal->free();
    }
    // One arrived signal as plain values. The defaulted comparison lets a test compare a whole
    // vector of them in one expectation, order included.
    struct Words
    {
        int32_t channel;
        int32_t flag;
        int32_t forward;
        int32_t header;
        bool operator==(const Words&) const = default;
    };
    std::vector<Words> Arrived()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return words;
    }

    // Written by the destination's process and polled from the test's thread, hence atomic.
    std::atomic<int> arrived{0};
    std::atomic<bool> keep{false};
    // The stamp it attaches, as the raw-data timer does; none: none.
    std::shared_ptr<const RawDataTimeStamp> stamp;
    std::mutex mutex;
    std::vector<Words> words;
    std::vector<AcquisitionChannelSignal*> kept;  // its own thread's, read after it is idle
};

// Gives each test a core, a running destination process in that core's block, and a controller
// that is ended again afterwards, so that no channel or phase carries over into the next test.
class AcquisitionControllerTest : public ::testing::Test
{
protected:
    AcquisitionControllerTest() : core("AcqCore", 1)
    {
        destinationPid = OSUtil::CreateProcess(&destination, "AcqDestination", 8000, 20, core.block, 0);
        OSUtil::StartProcess(destinationPid);
    }
    ~AcquisitionControllerTest() override
    {
        // The destination ends first: a signal it is still collecting must not meet a controller going.
        EXPECT_TRUE(OSUtil::KillProcess(destinationPid));
        // Runs in the destructor's body, before the members go. The controller is therefore
        // already ended when the destination's own destructor frees the signals it kept.
        core.Run([] { AcquisitionController::destroyInstance(); });
    }
    // Runs all the ticks in one go without waiting for the destination. A pool must therefore
    // cover the firings whose signals are not back yet, or the test must expect skipped ones.
    void Ticks(int count)
    {
        core.Run([count] {
            for (int i = 0; i < count; ++i)
                AcquisitionController::instance()->tick();
        });
    }
    // Channel 1 with a pool of two signals, fired on every tick for client, whose signals the destination
    // keeps.
    void StartOneChannelOfTwoSignals(CountingClient& client)
    {
        // Set before Start, so that the very first signal is kept too and neither of the two finds
        // its way back into the pool.
        destination.keep.store(true);
        core.Run([&] {
            AcquisitionController* controller = AcquisitionController::instance();
            controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
            // Cycle 1 and offset 0 fire on every tick; then come room for two values, which is
            // what one CountingClient pushes, and the pool of two signals.
            controller->defineChannel(1, 1, 0, destinationPid, 0, 2, 2, true, 0);
            controller->attachToChannel(1, &client);
            controller->Start();
        });
    }

    // Declared before the destination, so it is destroyed after it: the core still exists while
    // the destination frees its kept signals.
    TestCore core;
    Destination destination;
    int32_t destinationPid = 0;
};

TEST_F(AcquisitionControllerTest, ChannelFiresOnItsCycleAndOffset)
{
    CountingClient first(1), second(2), third(3);
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
        // Two clients share each signal of this channel and push two values each, hence the room
        // for four. They read in the order they filled, so each gets its own pair back.
        controller->defineChannel(7, 4, 0, destinationPid, 0, 4, 50, true, 0);
        // Offset 3 in a cycle of 4 first fires on tick 3. This channel does not report via the
        // raw-data timer, but its signals take the same way back to the client.
        controller->defineChannel(9, 4, 3, destinationPid, 0, 2, 50, false, 0);
        controller->attachToChannel(7, &first);
        controller->attachToChannel(7, &second);
        controller->attachToChannel(9, &third);
        controller->Start();
    });
    // Ticks 0 to 11 hold exactly three firings of each channel; a thirteenth tick would fire
    // channel 7 a fourth time.
    Ticks(12);
    ASSERT_TRUE(WaitUntil([&] { return third.Received().size() == 3; }));
    // The second client reads each signal after the first one, so once it has three pairs the
    // first client has its three as well and needs no wait of its own.
    ASSERT_TRUE(WaitUntil([&] { return second.Received().size() == 3; }));
    // channel 7 fires on ticks 0, 4, 8; channel 9 on ticks 3, 7, 11; values come back in push order
    EXPECT_EQ(first.Received(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(third.Received(), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST_F(AcquisitionControllerTest, EmptyPoolSkipsFiringsUntilASignalComesBack)
{
    CountingClient client(1);
    StartOneChannelOfTwoSignals(client);
    Ticks(5);
    ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() == 2; }));
    // Five ticks were due but only two signals existed: a firing without a signal does not call
    // fill at all. The counter is read on the core because fill changes it there.
    core.Run([&] { EXPECT_EQ(client.fills, 2); });
}

// The channel's end and a holder's free hand each signal over once: one freed before the end goes with
// the channel, one still held goes with its holder's free (the destination's, after the end).
TEST_F(AcquisitionControllerTest, TheChannelsEndAndTheHoldersFreeDeleteEachSignalOnce)
{
    CountingClient client(1);
    StartOneChannelOfTwoSignals(client);
    Ticks(2);
    ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() == 2; }));
    // Freed while its channel lives, this signal goes back to the channel. It must leave the kept
    // list, or the destination's destructor would free it a second time.
    destination.kept.front()->free();
    destination.kept.erase(destination.kept.begin());
    // The signal still held knows its channel until that channel ends.
    EXPECT_EQ(1, destination.kept.front()->getChannelId());
    core.Run([] {
        AcquisitionController::destroyInstance();
        (void)AcquisitionController::instance();  // the fixture ends one
    });
    // The held signal outlives its channel and answers -1 from now on instead of reaching for the
    // channel that is gone.
    EXPECT_EQ(-1, destination.kept.front()->getChannelId());
}

TEST_F(AcquisitionControllerTest, SamplesSkippedForWantOfASignalAreCountedAndReportedOncePerRun)
{
    // The lines of the core's block, where the ticks run.
    std::optional<AsyncTraceLines> trace;
    CountingClient client(1);
    destination.keep.store(true);
    const AcquisitionChannel* channel = nullptr;
    core.Run([&] {
        // Emplaced inside Run so that the trace is set up in the block whose lines it is to
        // collect; the optional allows it to be made, and later reset, there.
        trace.emplace(std::initializer_list<const char*>{"AcquisitionChannel"}, TraceScope::ASYNC | TraceScope::LEVEL1);
        AcquisitionController* controller = AcquisitionController::instance();
        controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
        controller->defineChannel(8, 1, 0, destinationPid, 0, 2, 2, true, 0);
        controller->attachToChannel(8, &client);
        controller->Start();
        // The pointer belongs to the controller and stays usable because this test does not end
        // the controller before its last read.
        channel = controller->findChannel(8);
        EXPECT_EQ(controller->findChannel(9), nullptr);
    });
    ASSERT_NE(channel, nullptr);
    Ticks(5);
    ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() == 2; }));
    // Five firings with two signals: the first two are sent and the other three counted as lost.
    EXPECT_EQ(channel->getSentSamples(), 2u);
    EXPECT_EQ(channel->getLostSamples(), 3u);
    // Three samples are lost but one line appears: the run is reported when it begins, and its
    // total follows only when a signal can be sent again.
    ASSERT_TRUE(WaitUntil([&] { return trace->Lines().size() == 1; }));
    EXPECT_EQ(trace->Lines()[0], "Acquisition channel 8 samples lost: every signal of its pool is on its way");

    // One signal back: the next firing sends it and tells how many the run lost; a second run starts anew.
    core.Run([&] { AcquisitionController::instance()->collectChannelSignal(destination.kept.front()); });
    // The controller has this signal back, so the destination must forget it and not free it at
    // the end.
    destination.kept.erase(destination.kept.begin());
    // Collecting is what makes the client read: of the two signals sent, only the one handed back
    // has been consumed.
    EXPECT_EQ(client.Received().size(), 1u);
    // The first of these ticks sends the returned signal, which makes 3 sent and closes the run
    // with its total of 3. The other two find the pool empty again, giving 3 + 2 = 5 lost and a
    // new opening line.
    Ticks(3);
    ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() == 3; }));
    EXPECT_EQ(channel->getSentSamples(), 3u);
    EXPECT_EQ(channel->getLostSamples(), 5u);
    ASSERT_TRUE(WaitUntil([&] { return trace->Lines().size() == 3; }));
    EXPECT_EQ(trace->Lines()[1], "Acquisition channel 8: 3 samples lost");
    EXPECT_EQ(trace->Lines()[2], "Acquisition channel 8 samples lost: every signal of its pool is on its way");
    core.Run([&] { trace.reset(); });
}

TEST_F(AcquisitionControllerTest, PhaseAndOverflowMisuseIsRefused)
{
    PanicRecorder panics;
    CountingClient client(1);
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->tick();  // before start: nothing
        controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
        controller->defineChannel(1, 1, 0, destinationPid, 0, 1, 1, true, 0);
        // The repeated definition is refused and the first one stays in force, as the firing at
        // the end shows.
        controller->defineChannel(1, 1, 0, destinationPid, 0, 1, 1, true, 0);
        controller->attachToChannel(1, &client);  // pushes two values into a signal of one
        controller->Start();
        controller->Start();
        // Refused because the phase is over. The client therefore stays attached once and pushes
        // two values into the signal, not four.
        controller->attachToChannel(1, &client);
        controller->tick();
    });
    // The overflow does not stop the signal: it is still sent with the one value that fitted, and
    // the client reads 0 for the missing one.
    ASSERT_TRUE(WaitUntil([&] { return client.Received().size() == 1; }));
    // The last text comes from the destination's process, when the client reads past the end, so
    // it can arrive after the ticks are done.
    ASSERT_TRUE(WaitUntil([&] { return panics.Texts().size() >= 5; }));
    const std::vector<std::string> texts = panics.Texts();
    EXPECT_EQ(texts[0], "Do not initialize twice");
    EXPECT_EQ(texts[1], "Already started!");
    EXPECT_EQ(texts[2], "Not in PHASE_INIT of Acquisition controller anymore!");
    EXPECT_EQ(texts[3], "AcquisitionChannelSignal Index overflow");  // the second push
    EXPECT_EQ(texts[4], "AcquisitionChannelSignal Index overflow");  // the second read
}

// A client that records, in one sequence shared by all, which client filled when.
class OrderClient : public AcquisitionChannelClient
{
public:
    // Keeps a reference, so the shared sequence has to outlive the client; the test declares it
    // first.
    OrderClient(int32_t id, std::vector<int32_t>& order) : id(id), order(order) {}
    // Puts nothing into the signal, which is sent all the same.
    void fill(AcquisitionChannelSignal*) override { order.push_back(id); }
    void consume(AcquisitionChannelSignal*) override {}

private:
    int32_t id;
    std::vector<int32_t>& order;  // the tick's process only
};

TEST_F(AcquisitionControllerTest, ChannelsRunInCycleOrderAndEqualCyclesInDefinitionOrder)
{
    std::vector<int32_t> order;
    OrderClient slow(30, order), fast(10, order), slowToo(31, order);
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
        // Defined as slow, fast, slow. With offset 0 all three are due on tick 0, so a single tick
        // shows the order: cycle 1 moves ahead of both, and the two of cycle 3 stay as defined.
        controller->defineChannel(3, 3, 0, destinationPid, 0, 1, 4, true, 0);
        controller->defineChannel(1, 1, 0, destinationPid, 0, 1, 4, true, 0);
        controller->defineChannel(4, 3, 0, destinationPid, 0, 1, 4, true, 0);
        controller->attachToChannel(3, &slow);
        controller->attachToChannel(1, &fast);
        controller->attachToChannel(4, &slowToo);
        controller->Start();
        controller->tick();
    });
    EXPECT_EQ((std::vector<int32_t>{10, 30, 31}), order);
    ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() == 3; }));
    // The fastest reporting channel triggers: its signal moves the raw-data clock by one tick.
    EXPECT_EQ((std::vector<Destination::Words>{{1, 1, destinationPid, 0}, {3, 0, destinationPid, 0},
                                               {4, 0, destinationPid, 0}}),
              destination.Arrived());
}

TEST_F(AcquisitionControllerTest, EveryReportingCycleMustBeAMultipleOfTheTriggerCycle)
{
    // The trigger is the fastest reporting channel. Cycles 2 and 3 do not fit, as 3 leaves a
    // remainder of 1, while 2 and 4 do; with the second channel not reporting, its cycle of 3 no
    // longer matters.
    const struct
    {
        uint32_t first;
        uint32_t second;
        bool secondReports;
        bool fits;
    } cases[] = {{2, 3, true, false}, {2, 4, true, true}, {2, 3, false, true}, {4, 8, true, true}};
    for (const auto& entry : cases)
    {
        // Made anew for each case, so that the text of a refused pair does not show up in the next
        // one.
        PanicRecorder panics;
        core.Run([&] {
            AcquisitionController* controller = AcquisitionController::instance();
            controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
            controller->defineChannel(1, entry.first, 0, destinationPid, 0, 1, 1, true, 0);
            controller->defineChannel(2, entry.second, 0, destinationPid, 0, 1, 1, entry.secondReports, 0);
            controller->Start();
            // A fresh controller for the next case.
            AcquisitionController::destroyInstance();
            (void)AcquisitionController::instance();
        });
        EXPECT_EQ(entry.fits ? std::vector<std::string>{}
                             : std::vector<std::string>{"RAWData resolution does not fit with signal data rate."},
                  panics.Texts())
            << entry.first << " and " << entry.second;
    }
}

TEST_F(AcquisitionControllerTest, RegistrationsAnnounceAtTheTriggerChannelsTimeBaseAndEndTheDefinitions)
{
    RecordingRawData rawData;
    PanicRecorder panics;
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->ConfigureRawData(4711, destinationPid, Rational(5, 1000));
        // Defined first but not reporting, so its cycle of 4 must not set the time base; that
        // comes from channel 1 with its cycle of 2.
        controller->defineChannel(5, 4, 0, destinationPid, 0, 1, 1, false, 0);
        controller->defineChannel(1, 2, 0, destinationPid, 0, 1, 1, true, 0);
        // The first registration moves the phase on from PHASE_INIT, which closes the definitions:
        // channel 6 below is refused, while further registrations are still taken.
        controller->RegisterRawDataSignal(4017, "Delay Sensor", "mm", Rational(2), Rational(100), false);
        EXPECT_EQ(AcquisitionController::PHASE_REGISTER_SIGNALS, controller->getPhase());
        controller->defineChannel(6, 2, 0, destinationPid, 0, 1, 1, true, 0);
        // Returns null here, yet the source is announced as the second entry.
        EXPECT_EQ(nullptr, controller->registerVariantSource(4018, "Delay Sensor Fast"));
        controller->Start();
        // Comes after Start and is refused, so "Late" is not among the announced sources.
        controller->RegisterRawDataSignal(4019, "Late", "", Rational(1), Rational(1), true);
    });
    EXPECT_EQ((std::vector<std::string>{"Not in PHASE_INIT of Acquisition controller anymore!",
                                        "Not in PHASE_INIT or PHASE_REGISTER_SIGNALS anymore!"}),
              panics.Texts());
    const std::vector<RawDataSignalService::Source> announced = rawData.Announced();
    // Two sources registered by the test, followed by two that the controller adds itself.
    ASSERT_EQ(4u, announced.size());
    EXPECT_EQ("Delay Sensor", announced[0].name);
    EXPECT_EQ(4017, announced[0].number);
    EXPECT_EQ("mm", announced[0].unit);
    EXPECT_EQ(Rational(100), announced[0].countsPerUnit);
    // 5/1000 per tick times the trigger cycle of 2 gives 10/1000.
    EXPECT_EQ(Rational(10, 1000), announced[0].timeBase) << "resolution times the trigger cycle";
    EXPECT_EQ(Rational(2), announced[0].interval);
    EXPECT_FALSE(announced[0].initiallyActive);
    EXPECT_EQ(Rational(10, 1000), announced[1].interval) << "the variant source's interval";
    EXPECT_EQ("Cpu Load", announced[2].name);
    EXPECT_EQ(9001, announced[2].number);
    EXPECT_EQ("%", announced[2].unit);
    EXPECT_EQ(Rational(10), announced[2].countsPerUnit);
    EXPECT_TRUE(announced[2].initiallyActive);
    EXPECT_EQ("Heap Used", announced[3].name);
    EXPECT_EQ(9002, announced[3].number);
    EXPECT_EQ("MB", announced[3].unit);
    EXPECT_EQ(Rational(1000000), announced[3].countsPerUnit);
    EXPECT_EQ((std::vector<int32_t>{4711, 4711, 4711, 4711}), rawData.AnnouncedTo());
}

TEST_F(AcquisitionControllerTest, RegistrationsAndTheStartNeedAConfigurationAndATriggerChannel)
{
    RecordingRawData rawData;
    CountingClient client(1);
    const std::string noTrigger =
        "Acquisition controller has no trigger channel: define a channel reporting via the raw-data timer first";
    PanicRecorder panics;
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->RegisterRawDataSignal(1, "Early", "", Rational(1), Rational(1), true);
        controller->ConfigureRawData(-1, destinationPid, Rational(5, 1000));
        // Clients on a channel never defined, and a channel that reports straight to its destination.
        controller->attachToChannel(3, &client);
        // The channel exists but does not report, so it cannot be the trigger. Attaching to the
        // undefined channel 3 before it left no text.
        controller->defineChannel(2, 1, 0, destinationPid, 0, 2, 1, false, 0);
        controller->RegisterRawDataSignal(1, "NoTrigger", "", Rational(1), Rational(1), true);
        controller->Start();
        // A refused Start leaves the phase as it was, and the tick that follows does nothing.
        EXPECT_EQ(AcquisitionController::PHASE_INIT, controller->getPhase());
        controller->tick();
    });
    EXPECT_EQ((std::vector<std::string>{
                  "ConfigureRawData must be called before first call to RegisterRawDataSignal function", noTrigger,
                  noTrigger}),
              panics.Texts());
    EXPECT_TRUE(rawData.Announced().empty());
    EXPECT_EQ(0, destination.arrived.load()) << "not started: nothing fires";
}

TEST_F(AcquisitionControllerTest, OneLoadRecordGoesToTheManagerPerSecondOfTriggerSignals)
{
    RecordingRawData rawData;
    // The stamp stands for the timer's: the recording service only passes it on.
    static const int stampStandIn = 0;
    // Shares ownership with an empty pointer, so nothing is ever deleted, while the address itself
    // is not null and passes the destination's check for a stamp. It must not be read through, as
    // no real stamp lies there. It is set before Start because the handler reads it without a
    // lock.
    destination.stamp = std::shared_ptr<const RawDataTimeStamp>(std::shared_ptr<const int>(),
                                                                reinterpret_cast<const RawDataTimeStamp*>(&stampStandIn));
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->ConfigureRawData(4711, destinationPid, Rational(5, 1000));
        // One second divided by the resolution of 5/1000 gives 200 ticks.
        EXPECT_EQ(200u, controller->getTicksPerSecond());
        controller->defineChannel(1, 1, 0, destinationPid, 0, 1, 4, true, 0);
        // Adds 100 signals per second that must not count. If they did, the 600 signals of both
        // seconds would make three records of 200 instead of two.
        controller->defineChannel(2, 2, 0, destinationPid, 0, 1, 4, true, 0);
        controller->Start();
    });
    for (int second = 1; second <= 2; ++second)
    {
        for (int i = 0; i < 200; ++i)
        {
            const int before = destination.arrived.load();
            Ticks(1);
            // On even ticks both channels fire and two signals must arrive, on odd ticks only
            // channel 1's. Waiting after each tick keeps the pools of four from running empty,
            // which would lose trigger signals.
            ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() > before + (i % 2 == 0 ? 1 : 0); }));
        }
        // TakeSent empties the record list, so the second round again expects exactly one.
        ASSERT_TRUE(WaitUntil([&] { return rawData.TakeSent().size() == 1; })) << "second " << second;
    }
    EXPECT_TRUE(rawData.TakeSent().empty());
}

TEST(AcquisitionChannelSignalTest, ValuesComeBackInOrderWithinTheirCapacities)
{
    PanicRecorder panics;
    AcquisitionChannel channel(1);
    {
        // Room for four 32-bit values and two 64-bit ones, which are counted separately.
        AcquisitionChannelSignal signal(&channel, 4, 2);
        const int32_t ints[] = {2, 3, 4};
        // Needs more than 32 bits: cut to its lower half it would read back as 0.
        const int64_t pairs[] = {int64_t{1} << 40};
        signal.push(int32_t{1});
        signal.push(ints, 3);
        signal.push(int64_t{-5});
        signal.push(pairs, 1);
        EXPECT_TRUE(panics.Texts().empty());
        // Both capacities are used up now, 1 + 3 single values and 1 + 1 pairs, so each of these
        // three pushes is refused. The values already stored stay intact, as the reads below show.
        signal.push(int32_t{9});
        signal.push(ints, 1);
        signal.push(pairs, 1);
        EXPECT_EQ((std::vector<std::string>{"AcquisitionChannelSignal Index overflow",
                                            "AcquisitionChannelSignal Index overflow (add array)",
                                            "AcquisitionChannelSignal Index overflow (add array)"}),
                  panics.Texts());
        EXPECT_EQ(1, signal.next());
        int32_t three[3] = {};
        signal.next(three, 3);
        EXPECT_EQ((std::vector<int32_t>{2, 3, 4}), std::vector<int32_t>(three, three + 3));
        // The two widths were pushed in turn but are read independently, so order holds only
        // within each width.
        EXPECT_EQ(-5, signal.nextPair());
        int64_t one[1] = {};
        signal.nextPairs(one, 1);
        EXPECT_EQ(int64_t{1} << 40, one[0]);
        EXPECT_EQ(0, signal.next()) << "one more than was written";
        EXPECT_EQ(0, signal.nextPair());
        // Three refused pushes and two reads past the end; each such read yields 0 along with its
        // text.
        EXPECT_EQ(5u, panics.Texts().size());
        EXPECT_EQ(nullptr, signal.GetTimeStamp());
        EXPECT_EQ("No timestamp attached", panics.Texts().back());

        // Released, it is written again from the start.
        signal.SetFlagWord(1);
        // With its channel alive, free() resets the signal rather than deleting it, which is why a
        // local one can go through it here.
        signal.free();
        EXPECT_EQ(0, signal.GetFlagWord());
        signal.push(int32_t{7});
        EXPECT_EQ(7, signal.next());
        EXPECT_EQ(1, signal.getChannelId());
    }
}
}

