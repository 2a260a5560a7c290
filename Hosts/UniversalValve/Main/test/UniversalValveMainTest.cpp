#include "UniversalValveMain.h"

#include "CanSlaveAppSig.h"
#include "CanSlaveSimulator.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "HostedRawDataTick.h"
#include "HostedSlaveReadyPoll.h"
#include "InitSignal.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "RawDataTickSignal.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The main process of the universal valve in a hosted core's block on the time seam: the CAN-slave proxy,
// the raw-data time base and the other processes it sends to are stand-ins that keep what they get; only
// the main takes the INIT phases.
namespace
{
class UniversalValveMainTest : public ::testing::Test
{
protected:
    UniversalValveMainTest()
    {
        core.Run([&] {
            // A hosted slave core.
            configuration = std::make_unique<CoreConfiguration>("UniversalValveMainTestCore");
            configuration->SetType(6);
            simulator = std::make_unique<CanSlaveSimulator>("P5108K", "DE12312345");
            main = std::make_unique<UniversalValveMain>();
            main->Start();
            init = new InitSignal(core.block, 0);
            init->registerProcess("UniversalValveMain", main->GetPid());
            for (const auto& [name, pid] : std::vector<std::pair<const char*, int32_t>>{
                     {"CanSlaveProxy", proxy.pid}, {"RawDataTimerProcess", rawData.pid}, {"EventController", others.pid},
                     {"TimeTable", others.pid}, {"RawDataManagerProcess", others.pid}, {"Parser", others.pid}})
                init->setPid(name, pid);
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, init);
        });
    }
    ~UniversalValveMainTest() override
    {
        core.Run([&] {
            auto* deinit = new DeInitSignal(core.block, 1);
            deinit->copyPids(init);
            runDeInitPhase(1, deinit);
            deinit->free();
            main.reset();
            simulator.reset();
            configuration.reset();
            init->free();
        });
        EXPECT_EQ(expectedPanics, panics.Texts());
    }

    void Send(SigBase* signal)
    {
        core.Run([&] { OSUtil::Send(signal, main->GetPid()); });
    }
    // The live timer of the cookie (null when none is).
    const ManualTimers::Timer* Live(uint32_t cookie)
    {
        timers = seam.Timers();
        const auto found = std::find_if(timers.begin(), timers.end(), [cookie](const ManualTimers::Timer& timer) {
            return timer.cookie == cookie && !timer.killed;
        });
        return found == timers.end() ? nullptr : &*found;
    }
    void Expire(uint32_t cookie)
    {
        const ManualTimers::Timer* timer = Live(cookie);
        ASSERT_NE(nullptr, timer);
        Send(new TimeOverSignal(cookie, timer->handle, timer->timeMs, 1));
    }
    // The next ready poll the proxy is given: group 131, command 0, no data.
    void ExpectPoll()
    {
        SignalHandle<CanSlaveAppDataSig> poll = proxy.Take<CanSlaveAppDataSig>();
        ASSERT_NE(nullptr, poll);
        EXPECT_EQ(UniversalValveMain::READY_GROUP, poll->getGroup());
        EXPECT_EQ(0, poll->getCommand());
        uint8_t byte = 0;
        EXPECT_EQ(0, poll->copyData(&byte, 1));
    }
    // The slave's answer to the ready poll with the data given; the main has handled it when this returns.
    void Answer(const std::vector<uint8_t>& data)
    {
        uint8_t* bytes = data.empty() ? nullptr : new uint8_t[data.size()];
        std::copy(data.begin(), data.end(), bytes);
        Send(new CanSlaveAppDataSig(UniversalValveMain::READY_GROUP, 0, bytes, static_cast<uint8_t>(data.size())));
        Tick();
    }
    // A raw-data tick, which the time base has been given when this returns (and the main has handled
    // everything sent to it before).
    void Tick()
    {
        Expire(UniversalValveMain::RAW_DATA_COOKIE);
        SignalHandle<RawDataTickSignal> advanced = rawData.Take<RawDataTickSignal>();
        ASSERT_NE(nullptr, advanced);
    }

    PanicRecorder panics;
    std::vector<std::string> expectedPanics;
    ManualTimers seam;
    std::vector<ManualTimers::Timer> timers;
    TraceTestBlock core{"UniversalValveMainTestCore"};
    KeepingProcess proxy{"UniversalValveTestProxy"};
    KeepingProcess rawData{"UniversalValveTestRawData"};
    KeepingProcess others{"UniversalValveTestOthers"};
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<CanSlaveSimulator> simulator;
    std::unique_ptr<UniversalValveMain> main;
    InitSignal* init = nullptr;
};

TEST_F(UniversalValveMainTest, TheConnectedSlaveIsPolledEverySecondUntilItAnswersReady)
{
    // Phase 2 registers the main as the client of the ready group.
    SignalHandle<CanSlaveAppRegSig> registration = proxy.Take<CanSlaveAppRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(nullptr, Live(UniversalValveMain::READY_POLL_COOKIE));

    Send(new CanSlaveAppConSig);
    // The main takes the connection on its own thread and sets both timers there.
    ASSERT_TRUE(WaitUntil([&] {
        return Live(UniversalValveMain::READY_POLL_COOKIE) != nullptr &&
               Live(UniversalValveMain::RAW_DATA_COOKIE) != nullptr;
    }));
    const ManualTimers::Timer* poll = Live(UniversalValveMain::READY_POLL_COOKIE);
    ASSERT_NE(nullptr, poll);
    EXPECT_EQ(HostedSlaveReadyPoll::POLL_MS, poll->timeMs);
    const ManualTimers::Timer* tick = Live(UniversalValveMain::RAW_DATA_COOKIE);
    ASSERT_NE(nullptr, tick);
    EXPECT_EQ(HostedRawDataTick::TICK_MS, tick->timeMs);

    // Not ready, and an answer without its data byte: the poll goes on.
    for (const std::vector<uint8_t>& answer : {std::vector<uint8_t>{0}, std::vector<uint8_t>{}})
    {
        Expire(UniversalValveMain::READY_POLL_COOKIE);
        ExpectPoll();
        Answer(answer);
        EXPECT_NE(nullptr, Live(UniversalValveMain::READY_POLL_COOKIE));
    }
    // The first ready answer ends it; the raw-data tick goes on.
    Expire(UniversalValveMain::READY_POLL_COOKIE);
    ExpectPoll();
    Answer({2});
    EXPECT_EQ(nullptr, Live(UniversalValveMain::READY_POLL_COOKIE));
    Tick();
    EXPECT_NE(nullptr, Live(UniversalValveMain::RAW_DATA_COOKIE));
}
TEST_F(UniversalValveMainTest, AnExpiryOfATimerTheMainDidNotSetIsABrokenInvariant)
{
    Send(new CanSlaveAppConSig);
    ASSERT_TRUE(WaitUntil([&] { return Live(UniversalValveMain::READY_POLL_COOKIE) != nullptr; }));
    const ManualTimers::Timer* poll = Live(UniversalValveMain::READY_POLL_COOKIE);
    ASSERT_NE(nullptr, poll);
    // The handle of a live timer, the cookie of none.
    Send(new TimeOverSignal(7, poll->handle, poll->timeMs, 1));
    Tick();
    expectedPanics = {"unexpected cookie"};
    EXPECT_EQ(expectedPanics, panics.Texts());
    // The main goes on with its own timers.
    Expire(UniversalValveMain::READY_POLL_COOKIE);
    ExpectPoll();
}
}  // namespace
