// The raw-data timer in a block of its own, with a process in the manager's place that keeps what it
// gets: stamps and clock steps, run boundaries with a head start, registrations and simulated runs.
#include "RawDataTimerProcess.h"

#include "AcquisitionChannelSignal.h"
#include "CoreConfiguration.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RawDataPoint.h"
#include "RawDataPointSignal.h"
#include "RawDataRunRecord.h"
#include "RawDataSimulSignal.h"
#include "RawDataStartStopSignal.h"
#include "RawDataTickOffsetSignal.h"
#include "RawDataTickSignal.h"
#include "RawDataTimerRegistrationSignal.h"
#include "RunTimerNotificationSignal.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace
{
// What a receiver of the timer got, in order: "P" + run ticks of each point, "S" + run id, run ticks
// and the run flag of each start/stop signal, "C" + clock ticks of each acquisition channel signal.
class Receiver
{
public:
    Receiver(const char* name, int32_t block) : process(name, [this] { Run(); }, block) {}
    // A registrant: it registers with the timer twice with the word, then sends a point through the
    // timer to itself, which comes back once the timer has taken both registrations.
    Receiver(const char* name, int32_t block, int32_t timer, int32_t word)
        : process(name, [this, timer, word] {
              for (int twice = 0; twice < 2; ++twice)
                  OSUtil::Send(new RawDataTimerRegistrationSignal(word), timer);
              auto* point = new RawDataPointSignal();
              point->AddInt32Point(3, RawDataTimeStamp(), 1);
              point->SetForwardPid(OSUtil::GetCurrentPid());
              OSUtil::Send(point, timer);
              Run();
          }, block)
    {
    }
    std::vector<std::string> Got()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return got;
    }
    int32_t Pid() const { return process.Pid(); }

private:
    void Run()
    {
        for (;;)
        {
            SignalHandle<> signal(OSUtil::Receive(nullptr, -1));
            std::lock_guard<std::mutex> guard(mutex);
            if (auto* points = signalCast<RawDataPointSignal>(signal.get()))
            {
                while (std::unique_ptr<RawDataItem> item = points->TakeFirstItem())
                    got.push_back("P" + std::to_string(static_cast<RawDataPoint&>(*item).GetTimeStamp()->GetRunTicks()));
            }
            else if (auto* channel = signalCast<AcquisitionChannelSignal>(signal.get()))
                got.push_back("C" + std::to_string(channel->GetTimeStamp()->GetTicks()));
            else if (auto* boundary = signalCast<RawDataStartStopSignal>(signal.get()))
            {
                std::unique_ptr<RawDataTimeStamp> stamp = boundary->TakeTimeStamp();
                const auto& record = static_cast<const RawDataRunRecord&>(*stamp);
                got.push_back("S" + std::to_string(record.GetRunId()) + "," + std::to_string(record.GetRunTicks()) +
                              (record.runActive ? ",run" : ",idle") + (record.IsSimulation() ? ",sim" : ""));
            }
        }
    }

    std::mutex mutex;
    std::vector<std::string> got;
    FunctionProcess process;
};

std::vector<int32_t>& events()
{
    static std::vector<int32_t> numbers;
    return numbers;
}
std::mutex& eventsMutex()
{
    static std::mutex mutex;
    return mutex;
}
uint8_t recordEvent(int32_t, int32_t number, int32_t, int32_t, int32_t, bool)
{
    std::lock_guard<std::mutex> guard(eventsMutex());
    events().push_back(number);
    return 1;
}

class RawDataTimerProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EventSignal::setSendEventHandlers(&recordEvent, nullptr);
        block = OSUtil::CreateBlock("RawDataTimerBlock", 0, "", true);
        manager = std::make_unique<Receiver>("ManagerStandIn", block);
        RunInBlock([&] {
            core = std::make_unique<CoreConfiguration>("RawDataTimerCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            timer = std::make_unique<RawDataTimerProcess>();
            AppProcess::SetInitSignal(nullptr);
            initSignal->setPid("RawDataManagerProcess", manager->Pid());
            timer->Start();
            // Not past phase 3: the tick loop does not tick, the signals are handled.
            for (int32_t phase = 1; phase <= 3; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void TearDown() override
    {
        timer->terminate();
        timer.reset();
        manager.reset();
        initSignal->free();
        RunInBlock([&] { core.reset(); });
        OSUtil::KillBlock(block);
        EventSignal::setSendEventHandlers(nullptr, nullptr);
        std::lock_guard<std::mutex> guard(eventsMutex());
        events().clear();
    }
    void RunInBlock(const std::function<void()>& body)
    {
        FunctionProcess process("TimerTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    void ToTimer(SigBase* signal)
    {
        RunInBlock([&] { OSUtil::Send(signal, timer->GetPid()); });
    }
    void Point(int32_t advance)
    {
        auto* signal = new RawDataPointSignal();
        signal->AddInt32Point(3, RawDataTimeStamp(), 1);
        signal->SetAdvance(advance);
        signal->SetForwardPid(manager->Pid());
        ToTimer(signal);
    }
    void Run(bool start, int32_t run)
    {
        if (start)
            ToTimer(new RunTimerRunStartSignal(100, 0, 7, 1, 8, 1, run, 1, false));
        else
            ToTimer(new RunTimerRunStopSignal(101, 0, 7, 1, 8, 1, run, 1));
    }
    bool ManagerGot(const std::vector<std::string>& wanted)
    {
        return WaitUntil([&] { return manager->Got() == wanted; });
    }
    std::vector<int32_t> Events()
    {
        std::lock_guard<std::mutex> guard(eventsMutex());
        return events();
    }

    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Receiver> manager;
    std::unique_ptr<RawDataTimerProcess> timer;
};

TEST_F(RawDataTimerProcessTest, AnAcquisitionChannelSignalIsStampedAndForwardedAndTheTriggersWordMovesTheClock)
{
    for (int32_t word : {1, 0, 1})
    {
        // Without a channel the signal is deleted when its receiver frees it.
        auto* signal = new AcquisitionChannelSignal(nullptr, 1);
        signal->push(int32_t{5});
        signal->SetForwardPid(manager->Pid());
        signal->SetFlagWord(word);
        ToTimer(signal);
    }
    EXPECT_TRUE(ManagerGot({"C1", "C1", "C2"}));
}

TEST_F(RawDataTimerProcessTest, AHeadStartGivesTheManagerASecondStartAtRunTickZero)
{
    Point(0);
    ToTimer(new RawDataTickOffsetSignal(-2));
    Run(true, 4);
    Run(true, 5);  // ignored while run 4 is active
    Point(1);
    Point(1);
    ToTimer(new RawDataTickSignal(3));
    Point(0);
    Run(false, 4);
    EXPECT_TRUE(ManagerGot({"P0", "S4,-2,run", "P-1", "S4,0,run", "P0", "P3", "S4,3,idle"})) << manager->Got().size();
}

TEST_F(RawDataTimerProcessTest, RegisteredSourcesGetTheBoundariesTheyAskedFor)
{
    // A pid is kept once however often it registers.
    Receiver startOnly("StartOnly", block, timer->GetPid(), 0);
    Receiver stopOnly("StopOnly", block, timer->GetPid(), 1);
    Receiver both("Both", block, timer->GetPid(), 2);
    for (Receiver* registrant : {&startOnly, &stopOnly, &both})
        ASSERT_TRUE(WaitUntil([&] { return registrant->Got() == std::vector<std::string>{"P0"}; }));
    Run(true, 2);
    Run(false, 2);
    ASSERT_TRUE(ManagerGot({"S2,0,run", "S2,0,idle"}));
    // The registrants are told "now", after the manager; the sends are in the timer's order.
    EXPECT_TRUE(WaitUntil([&] { return startOnly.Got() == std::vector<std::string>{"P0", "S2,0,run"}; }));
    EXPECT_TRUE(WaitUntil([&] { return stopOnly.Got() == std::vector<std::string>{"P0", "S2,0,idle"}; }));
    EXPECT_TRUE(WaitUntil([&] { return both.Got() == std::vector<std::string>{"P0", "S2,0,run", "S2,0,idle"}; }));
}

TEST_F(RawDataTimerProcessTest, ASimulationRequestMakesTheNextRunSimulatedAndIsReturnedAtItsEnd)
{
    std::atomic<bool> returned{false};
    FunctionProcess requester(
        "SimulationRequester",
        [&] {
            OSUtil::Send(new RawDataSimulSignal(true), timer->GetPid());
            SignalHandle<RawDataSimulSignal> back = ReceiveSignal<RawDataSimulSignal>(-1);
            returned = back != nullptr && back->IsOn();
        },
        block);
    EXPECT_TRUE(WaitUntil([&] { return Events() == std::vector<int32_t>{7210}; }));
    Run(true, 3);
    Run(false, 3);
    EXPECT_TRUE(ManagerGot({"S3,0,run,sim", "S3,0,idle,sim"}));
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
    EXPECT_EQ((std::vector<int32_t>{7210, 7211, 7212}), Events());
    // A withdrawal without a held request still says the simulation has ended.
    ToTimer(new RawDataSimulSignal(false));
    EXPECT_TRUE(WaitUntil([&] { return Events() == std::vector<int32_t>{7210, 7211, 7212, 7212}; }));
}
}  // namespace
