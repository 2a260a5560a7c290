#include "AcquisitionChannelClient.h"
#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "HardwareTestSupport.h"
#include "OSUtil.h"
#include "PanicRecorder.h"
#include "RunnableObject.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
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
        signal->push(fills++);
        signal->push(id);
    }
    void receive(AcquisitionChannelSignal* signal) override
    {
        const int32_t fill = signal->next();
        const int32_t who = signal->next();
        std::lock_guard<std::mutex> guard(mutex);
        received.push_back({fill, who});
    }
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

// The destination process: collects every channel signal, or keeps it when told to.
class Destination : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal))
        {
            arrived.fetch_add(1);
            if (keep.load())
            {
                kept.push_back(channelSignal);
                return;
            }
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
    std::atomic<int> arrived{0};
    std::atomic<bool> keep{false};
    std::vector<AcquisitionChannelSignal*> kept;  // its own thread's, read after it is idle
};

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
        core.Run([] { AcquisitionController::destroyInstance(); });
        EXPECT_TRUE(OSUtil::KillProcess(destinationPid));
    }
    void Ticks(int count)
    {
        core.Run([count] {
            for (int i = 0; i < count; ++i)
                AcquisitionController::instance()->tick();
        });
    }

    TestCore core;
    Destination destination;
    int32_t destinationPid = 0;
};

TEST_F(AcquisitionControllerTest, ChannelFiresOnItsCycleAndOffset)
{
    CountingClient first(1), second(2), third(3);
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->defineChannel(7, 4, 0, destinationPid, 0, 4, 50, false, 0);
        controller->defineChannel(9, 4, 3, destinationPid, 0, 2, 50, false, 0);
        controller->attachToChannel(7, &first);
        controller->attachToChannel(7, &second);
        controller->attachToChannel(9, &third);
        controller->Start();
    });
    Ticks(12);
    ASSERT_TRUE(WaitUntil([&] { return third.Received().size() == 3; }));
    ASSERT_TRUE(WaitUntil([&] { return second.Received().size() == 3; }));
    // channel 7 fires on ticks 0, 4, 8; channel 9 on ticks 3, 7, 11; values come back in push order
    EXPECT_EQ(first.Received(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(third.Received(), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST_F(AcquisitionControllerTest, EmptyPoolSkipsFiringsUntilASignalComesBack)
{
    CountingClient client(1);
    destination.keep.store(true);
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->defineChannel(1, 1, 0, destinationPid, 0, 2, 2, false, 0);
        controller->attachToChannel(1, &client);
        controller->Start();
    });
    Ticks(5);
    ASSERT_TRUE(WaitUntil([&] { return destination.arrived.load() == 2; }));
    core.Run([&] { EXPECT_EQ(client.fills, 2); });
}

TEST_F(AcquisitionControllerTest, PhaseAndOverflowMisuseIsRefused)
{
    PanicRecorder panics;
    CountingClient client(1);
    core.Run([&] {
        AcquisitionController* controller = AcquisitionController::instance();
        controller->tick();  // before start: nothing
        controller->defineChannel(1, 1, 0, destinationPid, 0, 1, 1, false, 0);
        controller->defineChannel(1, 1, 0, destinationPid, 0, 1, 1, false, 0);
        controller->attachToChannel(1, &client);  // pushes two values into a signal of one
        controller->Start();
        controller->Start();
        controller->attachToChannel(1, &client);
        controller->tick();
    });
    ASSERT_TRUE(WaitUntil([&] { return client.Received().size() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return panics.Texts().size() >= 5; }));
    const std::vector<std::string> texts = panics.Texts();
    EXPECT_EQ(texts[0], "Do not initialize twice");
    EXPECT_EQ(texts[1], "Already started!");
    EXPECT_EQ(texts[2], "Not in PHASE_INIT of Acquisition controller anymore!");
    EXPECT_EQ(texts[3], "AcquisitionChannelSignal Index overflow");  // the second push
    EXPECT_EQ(texts[4], "AcquisitionChannelSignal Index overflow");  // the second read
}
}
