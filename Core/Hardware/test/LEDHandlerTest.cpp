#include "BlinkSig.h"
#include "CanSlaveProxyRecorder.h"
#include "ControllerBlock.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "HostPostIndicator.h"
#include "LEDColorTable.h"
#include "LEDHandler.h"
#include "LEDHandlerTypeFour.h"
#include "ManualTimers.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "StringTokenizer.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "FileSystemTestRoot.h"
#include "IndicatorRecorder.h"
#include "TimeOverSignal.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void SendEvent(int32_t pid, int32_t number, int32_t parameter)
{
    OSUtil::Send(new EventSignal('x', number, parameter, 0, false), pid);
}

TEST(LEDHandlerTest, TheModuleAndHostCoresHaveAHandlerOtherCoresPanic)
{
    PanicRecorder panics;
    for (int32_t type : {4, 6, 7, 8, 3})
    {
        TestCore core("LedCore" + std::to_string(type), type);
        std::unique_ptr<LEDHandler> handler;
        core.Run([&] { handler.reset(LEDHandler::create()); });
        EXPECT_EQ(type != 3, handler != nullptr) << "core type " << type;
        EXPECT_EQ(type == 4, dynamic_cast<LEDHandlerTypeFour*>(handler.get()) != nullptr) << "core type " << type;
        core.Run([&] { handler.reset(); });
    }
    EXPECT_EQ(std::vector<std::string>{"Core type not allowed"}, panics.Texts());
}

// The state the lamp bits of the module's LED show.
int32_t ShownState(FPGASimulDriver& fpga)
{
    static constexpr int32_t BY_BITS[] = {0, 1, 3, 2};
    return BY_BITS[fpga.GetRegister16(LEDHandlerTypeFour::LAMP_REGISTER) & 3];
}

// A module core (type 4) with a real event controller and its LED handler, whose 500 ms steps the test
// runs itself; the FPGA is the simulated one, which does not step.
class LedCore
{
public:
    explicit LedCore(const char* name)
        : core(name, [this](InitSignal&) {
              configuration = std::make_unique<CoreConfiguration>("LedCore");
              configuration->SetType(4);
              handler.reset(LEDHandler::create());
              handler->Start();
          })
    {
        core.runPhases(6);
    }
    ~LedCore()
    {
        core.run([&] {
            // The thread ends before the object goes.
            (void)OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE);
            handler.reset();
            configuration.reset();
        });
    }

    // One 500 ms step: the expiry of the timer the handler set last, once handled.
    void Step(ManualTimers& timers)
    {
        const std::vector<ManualTimers::Timer> set = timers.Timers();
        ASSERT_FALSE(set.empty());
        const ManualTimers::Timer& last = set.back();
        EXPECT_EQ(LEDHandler::STEP_MS, last.timeMs);
        OSUtil::Send(new TimeOverSignal(last.cookie, last.handle, last.timeMs, 1), handler->GetPid());
        EXPECT_TRUE(WaitUntil([&] {
            return timers.Timers().size() > set.size() || handler->getMode() == LEDHandler::MODE_IDLE;
        }));
        // The end of a sequence goes idle before it shows the wished state: the step's handling is
        // over only once the handler has taken what is sent after it.
        Settle();
    }
    // Runs the steps until the sequence ends; the states shown after each step.
    std::vector<int32_t> RunSequence(ManualTimers& timers, FPGASimulDriver& fpga, int maximum = 20)
    {
        std::vector<int32_t> shown;
        for (int step = 0; step < maximum && handler->getMode() != LEDHandler::MODE_IDLE; ++step)
        {
            Step(timers);
            shown.push_back(ShownState(fpga));
        }
        return shown;
    }
    // Waits until the handler has handled everything sent to it before: its queue is first in, first
    // out, and it sends a command it does not know back at once. Then the controller has every trigger
    // it sent.
    void Settle()
    {
        constexpr int32_t UNKNOWN_TOKEN = 0;
        OSUtil::SendAs(new TotabSignal(UNKNOWN_TOKEN), handler->GetPid(), barrier.pid);
        EXPECT_TRUE(barrierProcess.WaitForCount(++barriers));
        core.settle();
    }

    RecordingProcess barrierProcess;
    ScopedProcess barrier{barrierProcess, "LedBarrier"};
    size_t barriers = 0;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<LEDHandler> handler;
    ControllerBlock core;
};

class LEDHandlerTypeFourTest : public ::testing::Test
{
protected:
    LEDHandlerTypeFourTest() { fpga.DriverInit(); }
    void SetUp() override { LEDColorTable::reset(); }

    FileSystemTestRoot root;
    ManualTimers timers;
    FPGASimulDriver fpga;
    IndicatorRecorder indicators;
};

TEST_F(LEDHandlerTypeFourTest, TheStartUpSequenceShowsRedYellowGreenForASecondEachThenRaisesTrigger84)
{
    LedCore led("LedStartUp");
    EXPECT_EQ(LEDHandler::MODE_STARTUP, led.handler->getMode());
    EXPECT_EQ((std::vector<int32_t>{3, 3, 2, 2, 1, 1, 0}), led.RunSequence(timers, fpga));
    EXPECT_EQ(std::vector<int32_t>{LEDHandler::TRIGGER_SEQUENCE_DONE}, led.core.takeTriggers());
    // Indicator 4 is lit exactly while yellow shows; red leaves it as it was.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0}), IndicatorRecorder::PostsOf(HostIndicator::LED4));
}

TEST_F(LEDHandlerTypeFourTest, EventsWishAStateThatShowsOnceNoSequenceRuns)
{
    LedCore led("LedWishes");
    // While the start-up sequence runs, a wish is kept but not shown.
    SendEvent(led.handler->GetPid(), 26, 0);
    led.Step(timers);
    EXPECT_EQ(3, ShownState(fpga));
    (void)led.RunSequence(timers, fpga);
    EXPECT_EQ(2, ShownState(fpga));
    const struct
    {
        int32_t event;
        int32_t state;
    } rows[] = {{27, 3}, {25, 1}, {26, 2}, {24, 0}, {23, 0}, {29, 0}};
    for (const auto& row : rows)
    {
        SendEvent(led.handler->GetPid(), row.event, 0);
        led.Settle();
        EXPECT_EQ(row.state, ShownState(fpga)) << "event " << row.event;
    }
}

TEST_F(LEDHandlerTypeFourTest, TheIdentifySequenceAlternatesYellowAndGreenAndEndsOnTheWishedState)
{
    LedCore led("LedIdentify");
    (void)led.RunSequence(timers, fpga);
    (void)led.core.takeTriggers();
    SendEvent(led.handler->GetPid(), 27, 0);
    OSUtil::Send(new BlinkSig(), led.handler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return led.handler->getMode() == LEDHandler::MODE_IDENTIFY; }));
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 2, 1, 2, 1, 0, 3}), led.RunSequence(timers, fpga));
    EXPECT_EQ(std::vector<int32_t>{LEDHandler::TRIGGER_SEQUENCE_DONE}, led.core.takeTriggers());
}

int32_t syncSinkPid = 0;

int32_t resolveToSink(SyncSignal&)
{
    return syncSinkPid;
}

TEST_F(LEDHandlerTypeFourTest, TheSyncOfTildeIdnIsReleasedWhenItsSequenceEndsOrAnotherReplacesIt)
{
    RecordingProcess syncSinkProcess;
    ScopedProcess syncSink{syncSinkProcess, "LedSyncSink"};
    RecordingProcess replyProcess;
    ScopedProcess replies{replyProcess, "LedReplies"};
    syncSinkPid = syncSink.pid;
    SyncSignal::setSyncResolver(&resolveToSink);
    {
        LedCore led("LedIdnSync");
        (void)led.RunSequence(timers, fpga);
        const auto identify = [&] {
            auto* command = new TotabSignal(LEDHandler::TOKEN_IDN_SYNC);
            command->setSyncSignal(new SyncSignal(true, 5, 0));
            OSUtil::SendAs(command, led.handler->GetPid(), replies.pid);
        };
        identify();
        EXPECT_TRUE(replyProcess.WaitForCount(1)) << "the command comes back at once";
        led.Step(timers);
        EXPECT_EQ(0u, syncSinkProcess.ReceivedCount());
        // A second request starts the sequence over and releases the first sync.
        identify();
        EXPECT_TRUE(syncSinkProcess.WaitForCount(1));
        EXPECT_EQ(9u, led.RunSequence(timers, fpga).size());
        EXPECT_TRUE(syncSinkProcess.WaitForCount(2));
        // While blinking the sync comes back at once.
        SendEvent(led.handler->GetPid(), LEDHandler::EVENT_BLINK, 1);
        identify();
        EXPECT_TRUE(syncSinkProcess.WaitForCount(3));
        EXPECT_EQ(LEDHandler::MODE_BLINK, led.handler->getMode());
    }
    SyncSignal::setSyncResolver(nullptr);
}

TEST_F(LEDHandlerTypeFourTest, Triggers404And405StartAndStopBlinkingThroughTheRules)
{
    LedCore led("LedBlink");
    (void)led.RunSequence(timers, fpga);
    led.core.run([] { EventController::sendTrigger(LEDHandler::TRIGGER_BLINK_ON); });
    EXPECT_TRUE(WaitUntil([&] { return led.handler->getMode() == LEDHandler::MODE_BLINK; }));
    for (int32_t expected : {3, 0, 3, 0, 3})
    {
        led.Step(timers);
        EXPECT_EQ(expected, ShownState(fpga));
    }
    // An identify request while blinking does nothing.
    OSUtil::Send(new BlinkSig(), led.handler->GetPid());
    led.core.run([] { EventController::sendTrigger(LEDHandler::TRIGGER_BLINK_OFF); });
    led.core.settle();
    led.Settle();
    EXPECT_EQ(LEDHandler::MODE_BLINK, led.handler->getMode());
    led.Step(timers);
    EXPECT_EQ(LEDHandler::MODE_IDLE, led.handler->getMode());
    EXPECT_EQ(0, ShownState(fpga));

    // A stop request made while no blink runs ends the next blink at its first step.
    SendEvent(led.handler->GetPid(), LEDHandler::EVENT_BLINK, 0);
    SendEvent(led.handler->GetPid(), LEDHandler::EVENT_BLINK, 1);
    EXPECT_TRUE(WaitUntil([&] { return led.handler->getMode() == LEDHandler::MODE_BLINK; }));
    led.Step(timers);
    EXPECT_EQ(LEDHandler::MODE_IDLE, led.handler->getMode());
}

TEST_F(LEDHandlerTypeFourTest, TwoModuleCoresShowTheLargestWishOfBoth)
{
    LedCore first("LedFirst");
    (void)first.RunSequence(timers, fpga);
    LedCore second("LedSecond");
    (void)second.RunSequence(timers, fpga);
    SendEvent(first.handler->GetPid(), 25, 0);
    first.Settle();
    SendEvent(second.handler->GetPid(), 27, 0);
    second.Settle();
    EXPECT_EQ(3, ShownState(fpga));
    SendEvent(second.handler->GetPid(), 24, 0);
    second.Settle();
    EXPECT_EQ(1, ShownState(fpga));
}

// Receives the host-indicator posts while it lives and holds the first thread that lights indicator 4
// until the test lets it go: that thread is in the middle of showing yellow, its lamp bits not yet written.
class IndicatorGate
{
public:
    IndicatorGate() { SetHostIndicatorReceiver(&receive); }
    ~IndicatorGate()
    {
        Release();
        SetHostIndicatorReceiver(nullptr);
    }
    IndicatorGate(const IndicatorGate&) = delete;
    IndicatorGate& operator=(const IndicatorGate&) = delete;

    static bool Holding()
    {
        std::lock_guard<std::mutex> guard(state().lock);
        return state().holding;
    }
    static void Release()
    {
        std::lock_guard<std::mutex> guard(state().lock);
        state().released = true;
        state().wake.notify_all();
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable wake;
        bool holding = false;
        bool released = false;
    };
    static State& state()
    {
        static State shared;
        return shared;
    }
    static void receive(HostIndicator indicator, int32_t value)
    {
        if (indicator != HostIndicator::LED4 || value == 0)
            return;
        std::unique_lock<std::mutex> guard(state().lock);
        if (state().holding || state().released)
            return;
        state().holding = true;
        state().wake.wait(guard, [] { return state().released; });
    }
};

// A core that shows the largest wish it found while the other core changes its own wish and shows the
// new largest one: the show that was overtaken does not stay on the LED.
TEST_F(LEDHandlerTypeFourTest, AShowOvertakenByTheOtherCoresNewerWishDoesNotStay)
{
    LedCore first("LedOvertaken");
    (void)first.RunSequence(timers, fpga);
    LedCore second("LedOvertaking");
    (void)second.RunSequence(timers, fpga);
    SendEvent(second.handler->GetPid(), 26, 0);
    second.Settle();
    ASSERT_EQ(2, ShownState(fpga));
    IndicatorGate gate;
    // The first core wishes green, finds the second core's yellow the largest wish and is held showing it.
    SendEvent(first.handler->GetPid(), 25, 0);
    ASSERT_TRUE(WaitUntil([] { return IndicatorGate::Holding(); }));
    // Meanwhile the second core wishes off and shows the first core's green.
    SendEvent(second.handler->GetPid(), 24, 0);
    second.Settle();
    EXPECT_EQ(1, ShownState(fpga));
    IndicatorGate::Release();
    first.Settle();
    EXPECT_EQ(1, ShownState(fpga)) << "the yellow the first core found before stayed";
}

TEST_F(LEDHandlerTypeFourTest, TheRgbRegisterTakesOneWriteOrThreeChannelsByItsIdentity)
{
    LedCore led("LedRgb");
    (void)led.RunSequence(timers, fpga);
    SendEvent(led.handler->GetPid(), 26, 0);
    led.Settle();
    EXPECT_EQ(0xFFFF, fpga.GetRegister16(LEDHandlerTypeFour::RGB_REGISTER)) << "yellow: red 255, green 255";
    // With the three-channel identity the blue write comes last.
    (void)fpga.SetRegister(LEDHandlerTypeFour::RGB_REGISTER, LEDHandlerTypeFour::RGB_CHANNELS_ID);
    SendEvent(led.handler->GetPid(), 27, 0);
    led.Settle();
    EXPECT_EQ(0x200, fpga.GetRegister16(LEDHandlerTypeFour::RGB_REGISTER)) << "red: blue 0";
}

TEST(LEDColorTableTest, PercentsAreStoredTruncatedAndWrittenRoundedToTheColourFile)
{
    FileSystemTestRoot root;
    LEDColorTable::reset();
    LEDColorTable::setPercent(2, 50, 50, 0);
    EXPECT_EQ((LEDColorTable::Color{127, 127, 0}), LEDColorTable::get(2));
    EXPECT_EQ("0, 0, 0\n0, 100, 0\n50, 50, 0\n100, 0, 0\n", root.Read("FLASH/LEDColors.txt"));
    EXPECT_EQ(50, LEDColorTable::toPercent(127));
    LEDColorTable::reset();
}

TEST(LEDColorTableTest, ACoreWithoutFlashKeepsItsColoursInMemory)
{
    FileSystemTestRoot root(true);
    LEDColorTable::reset();
    const int32_t block = OSUtil::CreateBlock("SlaveBlock", 0, "SlaveCore", false);
    RunInBlock(block, [] {
        PanicRecorder panics;
        LEDColorTable::setPercent(1, 1, 1, 1);
        EXPECT_EQ((LEDColorTable::Color{2, 2, 2}), LEDColorTable::get(1));
        EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
    });
    OSUtil::KillBlock(block);
    EXPECT_FALSE(root.HostExists("FLASH/LEDColors.txt"));
    LEDColorTable::reset();
}

TEST(LEDColorTableTest, TheColourFileIsReadWithPercentsHeldToTheirRange)
{
    FileSystemTestRoot root;
    LEDColorTable::reset();
    root.Write("FLASH/LEDColors.txt", "10, 20, 30\n150, -5, 100\nbroken\n");
    LEDColorTable::load();
    const struct
    {
        int32_t state;
        LEDColorTable::Color color;
    } rows[] = {{0, {25, 51, 76}}, {1, {255, 0, 255}}, {2, {255, 255, 0}}, {3, {255, 0, 0}}};
    for (const auto& row : rows)
        EXPECT_EQ(row.color, LEDColorTable::get(row.state)) << "state " << row.state;
    LEDColorTable::reset();
}

int CallShell(const std::string& usagePrefix, const std::string& arguments)
{
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
        if (std::string(function->getUsage()).rfind(usagePrefix, 0) == 0)
        {
            StringTokenizer tokens(arguments, ", ");
            return function->call(tokens);
        }
    ADD_FAILURE() << usagePrefix << " not registered";
    return -1;
}

TEST(LEDHandlerTest, TheAuxLedShellCommandChecksItsArgumentsAndSendsToTheModulesHandler)
{
    TestCore core("LedAux", 4);
    std::unique_ptr<LEDHandler> handler;
    core.Run([&] { handler.reset(LEDHandler::create()); });
    const struct
    {
        const char* arguments;
        int result;
    } rows[] = {{"1, 2, 300", 1}, {"3, 1", 1}, {"0, 3", 1}, {"0, 2", 1}, {"", 1},
                {"0, 1", 0},      {"2, 0", 0}, {"1, 2, 255", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(row.result, CallShell("LEDHandlerAuxLED(", row.arguments)) << row.arguments;
    core.Run([&] { handler.reset(); });
}

TEST(LEDHandlerCanSlaveTest, TheSlavesLedPlaysItsStartUpOnceTheSlaveIsConnected)
{
    ManualTimers timers;
    CanSlaveProxyRecorder proxy;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<LEDHandler> handler;
    ControllerBlock core("LedSlave", [&](InitSignal& init) {
        configuration = std::make_unique<CoreConfiguration>("LedSlave");
        configuration->SetType(6);
        init.setPid("CanSlaveProxy", proxy.scoped.pid);
        handler.reset(LEDHandler::create());
        handler->Start();
    });
    core.runPhases(6);
    EXPECT_TRUE(WaitUntil([&] { return proxy.Lines() == std::vector<std::string>{"reg 1"}; }));
    // Unconnected, it ignores identify requests and shows no wish.
    OSUtil::Send(new BlinkSig(), handler->GetPid());
    SendEvent(handler->GetPid(), 27, 0);
    core.settle();
    EXPECT_EQ(LEDHandler::MODE_STARTUP, handler->getMode());
    OSUtil::Send(new CanSlaveAppConSig(), handler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return !timers.Timers().empty(); }));
    for (int step = 0; step < 7; ++step)
    {
        const ManualTimers::Timer last = timers.Timers().back();
        const size_t before = timers.Timers().size();
        OSUtil::Send(new TimeOverSignal(last.cookie, last.handle, last.timeMs, 1), handler->GetPid());
        EXPECT_TRUE(WaitUntil([&] {
            return timers.Timers().size() > before || handler->getMode() == LEDHandler::MODE_IDLE;
        }));
    }
    EXPECT_EQ(LEDHandler::MODE_IDLE, handler->getMode());
    EXPECT_TRUE(WaitUntil([&] {
        return proxy.Lines() == std::vector<std::string>{"reg 1", "app 1,0:3", "app 1,0:2", "app 1,0:1", "app 1,0:3"};
    })) << ::testing::PrintToString(proxy.Lines());
    core.run([&] {
        // The thread ends before the object goes.
        (void)OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE);
        handler.reset();
        configuration.reset();
    });
}

}  // namespace
